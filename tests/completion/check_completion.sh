#!/usr/bin/env bash
# check_completion.sh COMPLETION_DIR MORVANE
# Runs the bash completion on partial command lines as bash would on Tab, each against the
# candidates it must offer, in a folder of a few files; the zsh completion must parse.
set -u
dir=$(cd "$1" && pwd) morvane=$(realpath "$2")
source "$dir/morvane.bash" || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir pictures
touch pictures/logo.PNG pictures/photo.jpg pictures/notes.txt frame.txt
mkdir -p config/morvane/displays
touch config/morvane/displays/hall.conf config/morvane/displays/lobby.conf
export XDG_CONFIG_HOME=$work/config

# The candidates for a line whose last word is being completed, sorted, on one line.
candidates() {
    COMP_WORDS=("$morvane" "$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _morvane
    printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '
}

failed=0
while IFS='|' read -r line expected; do
    [[ -z $line || $line == '#'* ]] && continue
    read -r -a words <<<"$line"
    [[ $line == *' ' ]] && words+=("")
    got=$(candidates "${words[@]}")
    if [[ $got != "$expected" ]]; then
        printf 'morvane %s<Tab>\n  offers:   %s\n  expected: %s\n' "$line" "$got" "$expected" >&2
        failed=1
    fi
done <<'CASES'
# the commands (all of them: below)
de|decode
se|send serve
# options of the window and of a command, "=" after those that take a value
--r|--row-delay=
ports --|--help --help-all --json
display --s|--save= --show --size=
decode --sh|--show
# the words an option takes, given apart or after "="
send --convert |atkinson bayer exact floyd threshold threshold=
send --convert=fl|floyd
send --fit |actual fill fit stretch
send --rotate 1|180
send --pattern c|checker corners
send --align |centre left right
--row-delay |0 1 10 2 20 5
send --pace |line nominal
send --pace=l|line
# pictures for send, any file for decode and -o
send pictures/|pictures/logo.PNG pictures/photo.jpg
decode fr|frame.txt
send pictures/logo.PNG -o fr|frame.txt
# any file for the text of --text-file
send --text-file fr|frame.txt
send --text-f|--text-file=
# serve, its doors and the displays kept under a name
serve --h|--ha-discovery --help --help-all --http=
serve --tok|--token-file=
serve --mqtt-p|--mqtt-password-file= --mqtt-prefix=
serve --mqtt-password-file fr|frame.txt
serve pictures/|pictures/logo.PNG pictures/photo.jpg
send --disp|--display=
send --display |hall lobby
serve --display l|lobby
displays --|--help --help-all --json
# the text's bold and margin
send --bol|--bold
send --mar|--margin=
send --margin |0 1 2 4 8
CASES

# Every command the program lists, and nothing else, at the start of the line.
listed=$("$morvane" --list commands | cut -f 1 | sort | paste -sd ' ')
got=$(candidates "")
if [[ -z $listed || $got != "$listed" ]]; then
    printf 'morvane <Tab>\n  offers:   %s\n  expected: %s (morvane --list commands)\n' "$got" "$listed" >&2
    failed=1
fi

# A font's family with one of its styles, a space typed as "\ ".
got=$(candidates send --font 'DejaVu\ Sans\ Bold\ Obl')
if [[ $got != 'DejaVu\ Sans\ Bold\ Oblique' ]]; then
    printf 'morvane send --font DejaVu\\ Sans\\ Bold\\ Obl<Tab>\n  offers: %s\n' "$got" >&2
    failed=1
fi

if command -v zsh >/dev/null && ! zsh -n "$dir/_morvane"; then
    echo "the zsh completion does not parse" >&2
    failed=1
fi
exit $failed
