# Sourced by the screenshot scripts: checks what they need, and runs a virtual X server of
# their own for as long as the script runs. Set before sourcing: tools (the commands the
# script needs besides a built program), screen (such as 1024x768).

root=$(cd "$(dirname "$0")/.." && pwd)
program=${MORVANE:-$root/build/morvane}

for tool in Xvfb xdotool "${tools[@]}"; do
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

# A display of its own: Xvfb picks a free number and writes it to descriptor 3.
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_for 10 test -s "$work/display"
export DISPLAY=:$(head -n 1 "$work/display")
wait_for 10 xdotool getmouselocation >/dev/null 2>&1
