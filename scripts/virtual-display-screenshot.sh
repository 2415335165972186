#!/usr/bin/env bash
# Regenerates docs/virtual-display.png: the virtual display's window right after a sample
# picture arrived from `morvane send` over a line throttled to 115200 baud, under a virtual X
# server.
#
# Needs a built program (build/morvane, or the path in $MORVANE), Xvfb and xdotool (both
# installed by scripts/setup.sh), and ImageMagick's `import` and `convert`, which the set-up
# does not install: `apt-get install imagemagick`.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=${MORVANE:-$root/build/morvane}
out=$root/docs/virtual-display.png
display=${SCREENSHOT_DISPLAY:-:98}

for tool in Xvfb xdotool import convert; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "error: $tool is missing; see the top of $0 for what this script needs." >&2
    exit 1
  fi
done
if [[ ! -x $program ]]; then
  echo "error: $program does not exist; build it first (make)." >&2
  exit 1
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Polls a condition every 0.1 s for up to $1 seconds.
wait_for() {
  local seconds=$1; shift
  for ((i = 0; i < seconds * 10; i++)); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  echo "error: timed out waiting for: $*" >&2
  return 1
}

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
wait_for 10 xdotool getmouselocation >/dev/null 2>&1

"$program" display --baud 115200 --link "$work/port" --save "$work/frames" \
  >"$work/display.log" 2>&1 &
pids+=($!)
wait_for 10 test -L "$work/port"
window=$(xdotool search --sync --onlyvisible --name '^Morvane virtual display' | head -n 1)

convert -size 240x128 xc:white -fill black \
  -draw "rectangle 8,8 56,119" -draw "circle 150,58 150,16" \
  -font DejaVu-Sans-Bold -pointsize 26 -annotate +66+118 'Morvane' "$work/sample.png"
"$program" send "$work/sample.png" --port "$work/port" --quiet

# The frame is saved the moment its last row arrives; the window then shows it whole, with
# the line's rate still on its counter.
wait_for 30 test -s "$work/frames/frame-0001.png"
sleep 0.2

mkdir -p "$(dirname "$out")"
import -display "$display" -window "$window" "$work/window.png"
convert "$work/window.png" +repage "$out"
echo "wrote $out ($(identify -format '%w x %h' "$out") pixels)"
