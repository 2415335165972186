#!/usr/bin/env bash
# roundtrip.sh PACKAGE.deb: installs the package as a user would (apt-get resolves its
# dependencies), runs the installed program, removes the package and checks that none of its
# files is left behind. Changes the system: run it as root on a machine where that is fine.
set -uo pipefail
deb=$(realpath "$1")
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

if dpkg-query -W -f='${Status}' morvane 2>/dev/null | grep -q "install ok installed"; then
    echo "morvane is installed already; remove it first" >&2
    exit 2
fi
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -q "$deb" >/tmp/morvane-roundtrip-install.log 2>&1 \
    || { cat /tmp/morvane-roundtrip-install.log >&2; fail "apt-get install $deb"; exit 1; }
echo "installed: $(dpkg-query -W -f='${Package} ${Version}' morvane)"

mapfile -t files < <(dpkg -L morvane | while read -r f; do [[ -f $f ]] && echo "$f"; done)
echo "${#files[@]} files: ${files[*]}"

[[ $(command -v morvane) == /usr/bin/morvane ]] || fail "morvane is not /usr/bin/morvane on PATH"
help=$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/morvane --help 2>&1) \
    || fail "/usr/bin/morvane --help: $help"
grep -q -- "--port" <<<"$help" || fail "the help does not list --port: $help"
if version=$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/morvane --version 2>&1); then
    echo "/usr/bin/morvane --version: $version"
    [[ $version == "morvane $(dpkg-query -W -f='${Version}' morvane)" ]] \
        || fail "--version says '$version', the package is $(dpkg-query -W -f='${Version}' morvane)"
else
    echo "/usr/bin/morvane --version: not answered yet (exit status $?)"
fi
# The window starts on a virtual screen (all its plugins and libraries are there) and stays up.
QT_QPA_PLATFORM=offscreen timeout 3 /usr/bin/morvane --port /dev/null >/tmp/morvane-roundtrip-window.log 2>&1
status=$?
[[ $status -eq 124 ]] || fail "the window ended by itself (status $status): $(cat /tmp/morvane-roundtrip-window.log)"
MANWIDTH=80 man morvane 2>/dev/null | grep -q "^NAME" || fail "man morvane does not show the page"

apt-get remove -y -q morvane >/tmp/morvane-roundtrip-remove.log 2>&1 || fail "apt-get remove morvane"
for f in "${files[@]}"; do
    [[ -e $f ]] && fail "left behind: $f"
done
left=$(ls -d /usr/share/doc/morvane /usr/share/icons/hicolor/*/apps/morvane.* 2>/dev/null)
[[ -z $left ]] || fail "left behind: $left"
dpkg-query -W -f='${Status}\n' morvane 2>/dev/null | grep -q "installed" && fail "still installed"

((failed)) || echo "round trip passed: installed, ran, removed, nothing left behind"
exit $failed
