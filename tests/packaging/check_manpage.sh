#!/bin/sh
# check_manpage.sh MAN_PAGE MORVANE VERSION
# The page formats without a warning, names the version the program reports, and documents
# every option that the program's help lists.
page=$1 morvane=$2 version=$3
failed=0

warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
    printf 'man reports on %s:\n%s\n' "$page" "$warnings" >&2
    failed=1
fi

if ! head -n 1 "$page" | grep -q "\"Morvane $version\""; then
    echo "the page's title line does not name Morvane $version: $(head -n 1 "$page")" >&2
    failed=1
fi
# Only once the command line answers --version (until then it prints the usage and fails).
if reported=$(QT_QPA_PLATFORM=offscreen "$morvane" --version 2>/dev/null) \
    && [ "$reported" != "morvane $version" ]; then
    echo "morvane --version says '$reported'; the page documents morvane $version" >&2
    failed=1
fi

# The program's help, and each command's help where the command answers it.
help=$(QT_QPA_PLATFORM=offscreen "$morvane" --help 2>&1) || {
    printf 'morvane --help failed:\n%s\n' "$help" >&2
    exit 1
}
for command in send ports decode display; do
    if more=$(QT_QPA_PLATFORM=offscreen "$morvane" "$command" --help 2>&1); then
        help="$help
$more"
    fi
done
documented=$(sed 's/\\-/-/g' "$page")
for option in $(printf '%s\n' "$help" | grep -o -- '--[a-z][a-z0-9-]*' | sort -u); do
    case $option in --help-all) continue ;; esac
    if ! printf '%s\n' "$documented" | grep -q -- "$option\\b"; then
        echo "morvane's help lists $option; the manual page does not" >&2
        failed=1
    fi
done
exit $failed
