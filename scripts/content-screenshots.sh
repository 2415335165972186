#!/usr/bin/env bash
# Regenerates docs/patterns.png and docs/text-frame.png: every test pattern and a text frame,
# sent with `morvane send` to the virtual display (`morvane display --headless --save`) and
# drawn as its glass shows them. No X server or ImageMagick needed: builds the program and
# the sheet generator (bench/contentsheet.cpp) in $BUILD (default: build), with the
# tests on.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
cmake -S "$root" -B "$build" -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target morvane display_contentsheet
program=$build/morvane
sheet=$build/bench/display_contentsheet
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d)
display_pid=
cleanup() {
  [[ -n $display_pid ]] && kill "$display_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

wait_for() {
  local seconds=$1; shift
  for ((i = 0; i < seconds * 10; i++)); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  echo "error: timed out waiting for: $*" >&2
  return 1
}

mkdir "$work/frames"
"$program" display --headless --link "$work/port" --save "$work/frames" >"$work/display.log" 2>&1 &
display_pid=$!
wait_for 10 test -L "$work/port"

patterns=(checker stripes border grid ramp corners black white)
for pattern in "${patterns[@]}"; do
  "$program" send --pattern "$pattern" --port "$work/port" --quiet
done
text='温度 21.5 °C\n湿度 40 %'
"$program" send --text "$text" --port "$work/port" --quiet
"$program" send --text 'Back at 14:30' --align left --port "$work/port" --quiet
wait_for 30 test -s "$work/frames/frame-0010.png"

frame() { printf '%s/frames/frame-%04d.png' "$work" "$1"; }
args=()
for i in "${!patterns[@]}"; do
  args+=("--pattern ${patterns[$i]}=$(frame $((i + 1)))")
done
"$sheet" "$root/docs/patterns.png" 2 "${args[@]}"
"$sheet" "$root/docs/text-frame.png" 2 \
  "--text '$text'=$(frame 9)" "--text 'Back at 14:30' --align left=$(frame 10)"
echo "wrote $root/docs/patterns.png and $root/docs/text-frame.png"
