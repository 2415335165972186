#!/usr/bin/env bash
# Regenerates docs/main-window.png: the main window right after sending a sample picture,
# under a virtual X server, cropped to the window.
#
# Needs a built program (build/morvane, or the path in $MORVANE), Xvfb and xdotool (both
# installed by scripts/setup.sh), python3, and ImageMagick's `import` and `convert`, which the
# set-up does not install: `apt-get install imagemagick`.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=${MORVANE:-$root/build/morvane}
out=$root/docs/main-window.png
display=${SCREENSHOT_DISPLAY:-:99}

for tool in Xvfb xdotool python3 import convert; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "error: $tool is missing; see the top of $0 for what this script needs." >&2
    exit 1
  fi
done
if [[ ! -x $program ]]; then
  echo "error: $program does not exist; build it first (make build)." >&2
  exit 1
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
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

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
wait_for 10 xdotool getmouselocation >/dev/null 2>&1

# The display device: a pseudo-terminal whose far end counts what arrives.
python3 -u - "$work/received" >"$work/port" <<'PY' &
import os, pty, sys
master, slave = pty.openpty()
print(os.ttyname(slave), flush=True)
count = 0
while True:
    try:
        data = os.read(master, 65536)
    except OSError:
        break
    count += len(data)
    with open(sys.argv[1], "w") as f:
        f.write(str(count))
PY
pids+=($!)
wait_for 10 test -s "$work/port"
port=$(head -n 1 "$work/port")

# A picture folder of its own with one sample picture.
mkdir -p "$work/home/PICDATA"
convert -size 240x128 xc:white -fill black \
  -draw "rectangle 8,8 56,119" -draw "circle 150,58 150,16" \
  -pointsize 26 -annotate +66+118 'Morvane' "$work/home/PICDATA/sample.png"

HOME=$work/home XDG_RUNTIME_DIR=$work "$program" --port "$port" >"$work/morvane.log" 2>&1 &
pids+=($!)
window=$(xdotool search --sync --onlyvisible --name '^Morvane 1\.0 $' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$window")" # X, Y, WIDTH, HEIGHT

# Click the sample's name (the first in File2, at 24, 192 dots), then ">>" (Label3, at 256, 40).
xdotool mousemove $((X + 40)) $((Y + 199)) click 1
sleep 0.5
xdotool mousemove $((X + 264)) $((Y + 48)) click 1
frame_bytes=$((2 + 128 * 241))
wait_for 120 bash -c "[[ \$(cat '$work/received' 2>/dev/null) -ge $frame_bytes ]]"
xdotool mousemove 0 0
sleep 0.5 # the activity light rests 100 ms after the last line

mkdir -p "$(dirname "$out")"
import -display "$display" -window root "$work/screen.png"
convert "$work/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out"
echo "wrote $out (${WIDTH} x ${HEIGHT} dots)"
