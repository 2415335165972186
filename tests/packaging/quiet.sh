#!/bin/sh
# Runs a checker and fails if it fails or says anything but that all is well: validators report
# warnings and hints with exit status 0. appstreamcli ends a clean run with "✔ Validation was
# successful."; that line alone is not a finding.
out=$("$@" 2>&1)
status=$?
findings=$(printf '%s\n' "$out" | grep -v -e '^$' -e '^✔ Validation was successful\.$')
if [ $status -ne 0 ] || [ -n "$findings" ]; then
    printf '%s\n' "$* (exit status $status):" "$out" >&2
    exit 1
fi
