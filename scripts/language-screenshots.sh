#!/usr/bin/env bash
# Regenerates docs/window-zh_CN.png and docs/window-en_US.png: the main window started under
# LANG=zh_CN.UTF-8 and under LANG=en_US.UTF-8 with a serial device that is not there, under a
# virtual X server. Each picture shows, side by side, the port's message box as the window
# shows it at start-up, and the tooltip of ">>" (Label3) once the box is closed.
#
# Needs a built program (build/morvane, or the path in $MORVANE), Xvfb, xdotool and
# fonts-arphic-uming (installed by scripts/setup.sh), and ImageMagick's `import` and `convert`,
# which the set-up does not install: `apt-get install imagemagick`.
set -euo pipefail

tools=(import convert)
screen=1024x768
source "$(dirname "$0")/xsession.sh"
missing_port=/dev/morvane-no-such-port

# The main window is 529 x 264 dots. The message box carries the application's title,
# "Morvane 1.0 ", as do a hidden 1 x 1 window of Qt's and the tooltip; they are told apart by
# their sizes.
# Prints the id of the visible window of process $1 that is $2: main, box or tip.
find_window() {
  local pid=$1 kind=$2 id name
  for id in $(xdotool search --onlyvisible --pid "$pid" --name '' 2>/dev/null); do
    name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
    case $kind in
      main) ((WIDTH == 529 && HEIGHT == 264)) ;;
      box) [[ $name == "Morvane 1.0 " ]] && ((WIDTH > 50 && HEIGHT > 50)) \
        && ((WIDTH != 529 || HEIGHT != 264)) ;;
      tip) ((WIDTH > 20 && HEIGHT > 10 && HEIGHT < 60)) ;;
    esac && { echo "$id"; return 0; }
  done
  return 1
}

# The screen cropped to the smallest rectangle around windows $3..., with a margin, into $2.
# $1: a name for the screen dump.
shoot() {
  local name=$1 out=$2; shift 2
  local left=100000 top=100000 right=0 bottom=0 id
  for id in "$@"; do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    ((X < left)) && left=$X
    ((Y < top)) && top=$Y
    ((X + WIDTH > right)) && right=$((X + WIDTH))
    ((Y + HEIGHT > bottom)) && bottom=$((Y + HEIGHT))
  done
  left=$((left > 8 ? left - 8 : 0)) top=$((top > 8 ? top - 8 : 0))
  right=$((right + 8)) bottom=$((bottom + 8))
  import -display "$DISPLAY" -window root "$work/$name-screen.png"
  convert "$work/$name-screen.png" -crop "$((right - left))x$((bottom - top))+${left}+${top}" \
    +repage "$out"
}

# One language: the window with the port's message box, then with the tooltip of ">>".
screenshots() {
  local lang=$1 out=$2 home=$work/home-$1
  # A picture folder that exists already, so the first start's folder notice stays away.
  mkdir -p "$home/PICDATA"
  convert -size 240x128 xc:white -fill black -draw "rectangle 8,8 56,119" \
    -draw "circle 150,58 150,16" "$home/PICDATA/sample.png"

  env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG="$lang" HOME="$home" XDG_RUNTIME_DIR="$work" \
    "$program" --port "$missing_port" >"$work/morvane-$lang.log" 2>&1 &
  local pid=$!
  pids+=($pid)

  local main box tip
  wait_for 30 find_window "$pid" main >/dev/null
  main=$(find_window "$pid" main)
  wait_for 30 find_window "$pid" box >/dev/null
  box=$(find_window "$pid" box)
  xdotool mousemove 0 0
  sleep 0.5 # the box's first paint
  shoot "$lang-box" "$work/$lang-box.png" "$main" "$box"

  # Escape closes the box. It is typed into the focused box: sent to the box's window
  # instead, its release would find the window gone and leave the key held down.
  xdotool windowfocus --sync "$box"
  xdotool key Escape
  wait_for 10 eval '! find_window "$pid" box >/dev/null'
  # No window manager runs here, so the main window is made the active one by giving it the
  # input focus: Qt shows tooltips only in the active window. The pointer then rests on ">>"
  # (Label3, at 256, 40 dots) until its tooltip shows.
  xdotool windowfocus --sync "$main"
  eval "$(xdotool getwindowgeometry --shell "$main")"
  xdotool mousemove $((X + 262)) $((Y + 46))
  sleep 0.2
  xdotool mousemove $((X + 264)) $((Y + 48))
  wait_for 10 find_window "$pid" tip >/dev/null
  tip=$(find_window "$pid" tip)
  sleep 0.3 # the tooltip fades in
  shoot "$lang-tip" "$work/$lang-tip.png" "$main" "$tip"

  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true

  convert "$work/$lang-box.png" "$work/$lang-tip.png" -background white -gravity north \
    -splice 0x0 +append "$out"
  echo "wrote $out"
}

mkdir -p "$root/docs"
screenshots zh_CN.UTF-8 "$root/docs/window-zh_CN.png"
screenshots en_US.UTF-8 "$root/docs/window-en_US.png"
