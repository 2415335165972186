#!/usr/bin/env bash
# Regenerates docs/main-window.png: the main window right after sending a sample picture,
# under a virtual X server, cropped to the window.
#
# Needs a built program (build/morvane, or the path in $MORVANE), Xvfb and xdotool (both
# installed by scripts/setup.sh), python3, and ImageMagick's `import` and `convert`, which the
# set-up does not install: `apt-get install imagemagick`.
set -euo pipefail

tools=(python3 import convert)
screen=1024x768
source "$(dirname "$0")/xsession.sh"
out=$root/docs/main-window.png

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
  -font /usr/share/fonts/truetype/arphic/uming.ttc -pointsize 26 -annotate +66+118 'Morvane' "$work/home/PICDATA/sample.png"

HOME=$work/home XDG_RUNTIME_DIR=$work "$program" --port "$port" >"$work/morvane.log" 2>&1 &
pids+=($!)
# The main window: the program's own window of 529 x 264 dots (Qt keeps a hidden 1 x 1
# window of the same title).
main_window() {
  local id
  for id in $(xdotool search --onlyvisible --pid "${pids[-1]}" --name '^Morvane 1\.0' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id")" # X, Y, WIDTH, HEIGHT
    ((WIDTH == 529 && HEIGHT == 264)) && { window=$id; return 0; }
  done
  return 1
}
wait_for 30 main_window

# Click the sample's name (the first in File2, at 24, 192 dots), then ">>" (Label3, at 256, 40).
xdotool mousemove $((X + 40)) $((Y + 199)) click 1
sleep 0.5
xdotool mousemove $((X + 264)) $((Y + 48)) click 1
frame_bytes=$((2 + 128 * 241))
wait_for 120 bash -c "[[ \$(cat '$work/received' 2>/dev/null) -ge $frame_bytes ]]"
xdotool mousemove 0 0
sleep 0.5 # the activity light rests 100 ms after the last line

mkdir -p "$(dirname "$out")"
import -display "$DISPLAY" -window root "$work/screen.png"
convert "$work/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out"
echo "wrote $out (${WIDTH} x ${HEIGHT} dots)"
