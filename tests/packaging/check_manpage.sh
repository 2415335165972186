#!/bin/sh
# check_manpage.sh MAN_PAGE MORVANE VERSION
# The page formats without a warning, names the version the program reports, has a section
# for each command the program lists (morvane --list commands), and documents in each command's
# section exactly the options that the command's help lists (the window's in OPTIONS).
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

# The long options of a section of the page: those that head an item (the line after .TP).
# The window's section is OPTIONS; a command's is its own under COMMANDS.
documented() {
    sed 's/\\-/-/g' "$page" | awk -v want="$1" '
        /^\.SH OPTIONS/ { section = "window"; next }
        /^\.S[HS]/ { section = $2; gsub(/"/, "", section); next }
        /^\.TP/ { tag = 1; next }
        tag { tag = 0; if (section == want) print }' |
        grep -o -- '--[a-z][a-z0-9-]*' | sort -u
}

# The long options a help lists, each at the start of its line.
listed() {
    sed -n 's/^  \(-[A-Za-z], \)\{0,1\}\(--[a-z][a-z0-9-]*\).*/\2/p' | sort -u
}

commands=$(QT_QPA_PLATFORM=offscreen "$morvane" --list commands | cut -f 1)
if [ -z "$commands" ]; then
    echo "morvane --list commands lists no command" >&2
    failed=1
fi
for command in $commands; do
    grep -q "^\.SS \"\{0,1\}$command\( \|\"\|\$\)" "$page" ||
        { echo "morvane lists the command $command; the page has no section on it" >&2; failed=1; }
done

for command in window $commands; do
    if [ "$command" = window ]; then
        help=$(QT_QPA_PLATFORM=offscreen "$morvane" --help 2>&1)
    else
        help=$(QT_QPA_PLATFORM=offscreen "$morvane" "$command" --help 2>&1)
    fi || {
        printf 'morvane %s --help failed:\n%s\n' "$command" "$help" >&2
        failed=1
        continue
    }
    # --help and --help-all are the same for every command: told once, in OPTIONS.
    options=$(printf '%s\n' "$help" | listed)
    [ "$command" = window ] || options=$(printf '%s\n' "$options" | grep -v -x -e --help -e --help-all)
    page_options=$(documented "$command")
    for option in $options; do
        printf '%s\n' "$page_options" | grep -q -x -- "$option" ||
            { echo "morvane $command --help lists $option; its section of the page does not" >&2; failed=1; }
    done
    for option in $page_options; do
        printf '%s\n' "$options" | grep -q -x -- "$option" ||
            { echo "the page's section on $command documents $option; morvane $command --help does not list it" >&2; failed=1; }
    done
done
exit $failed
