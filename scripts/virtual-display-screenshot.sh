#!/usr/bin/env bash
# Regenerates docs/virtual-display.png: the virtual display's window right after a sample
# picture arrived from `morvane send` over a line throttled to 115200 baud, under a virtual X
# server.
#
# Needs a built program (build/morvane, or the path in $MORVANE), Xvfb and xdotool (both
# installed by scripts/setup.sh), and ImageMagick's `import` and `convert`, which the set-up
# does not install: `apt-get install imagemagick`.
set -euo pipefail

tools=(import convert)
screen=1280x1024
source "$(dirname "$0")/xsession.sh"
out=$root/docs/virtual-display.png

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
import -display "$DISPLAY" -window "$window" "$work/window.png"
convert "$work/window.png" +repage "$out"
echo "wrote $out ($(identify -format '%w x %h' "$out") pixels)"
