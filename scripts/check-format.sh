#!/usr/bin/env bash
# Fails when a C++ file of the repository differs from .clang-format; lists the files.
# The version Debian 12 ships (clang-format 14) is the reference.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  echo "error: clang-format is not installed (make setup-test installs it)" >&2
  exit 1
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run -Werror "${files[@]}" 2>/tmp/morvane-format.$$; then
  echo "These files differ from .clang-format (run clang-format -i on them):" >&2
  grep -o '^[^:]*\.\(cpp\|h\)' /tmp/morvane-format.$$ | sort -u >&2
  rm -f /tmp/morvane-format.$$
  exit 1
fi
rm -f /tmp/morvane-format.$$
echo "Format: ${#files[@]} files as .clang-format says."
