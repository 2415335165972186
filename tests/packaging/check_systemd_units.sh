#!/bin/sh
# check_systemd_units.sh SYSTEM_UNIT USER_UNIT PROGRAM
# systemd-analyze verify on the units as installed, each as an instance (morvane-serve@hall),
# the program they start put where they name it; any word it says is a finding.
system=$1 user=$2 program=$3
command -v systemd-analyze >/dev/null || { echo "no systemd-analyze: not checked"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/system" "$work/user" "$work/runtime"
chmod 700 "$work/runtime"
bin=$(sed -n 's|^ExecStart=\([^ ]*\) .*|\1|p' "$system")
sed "s|^ExecStart=$bin |ExecStart=$program |" "$system" > "$work/system/morvane-serve@hall.service"
sed "s|^ExecStart=$bin |ExecStart=$program |" "$user" > "$work/user/morvane-serve@hall.service"
failed=0
sh "$(dirname "$0")/quiet.sh" systemd-analyze verify --man=no "$work/system/morvane-serve@hall.service" \
    || failed=1
XDG_RUNTIME_DIR=$work/runtime sh "$(dirname "$0")/quiet.sh" \
    systemd-analyze --user verify --man=no "$work/user/morvane-serve@hall.service" || failed=1
# The system unit keeps to what the issue of a long-running service asks.
for setting in DynamicUser=yes SupplementaryGroups=dialout ProtectSystem=strict \
    ProtectHome=read-only PrivateTmp=yes NoNewPrivileges=yes DeviceAllow=char-ttyUSB \
    Restart=on-failure; do
    grep -q "^$setting" "$system" || { echo "$system has no $setting" >&2; failed=1; }
done
exit $failed
