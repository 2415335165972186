#!/bin/sh
# check_changelog.sh CHANGELOG VERSION: the version being built has its own section.
if ! grep -q "^## $2\\b" "$1"; then
    echo "$1 has no section '## $2' for the version being built" >&2
    exit 1
fi
