# bash completion for morvane                                    -*- shell-script -*-
#
# The options come from the program's own help and the commands and the words of its lists
# from `morvane --list WHAT`, so they are those of the morvane being completed; the other words
# an option takes are listed here. Needs no bash-completion package.

# The long options that `morvane [COMMAND] --help` lists, one a line, with a "=" after those
# that take a value.
_morvane_options()
{
    "$1" ${2:+"$2"} --help 2>/dev/null |
        sed -n 's/^  \(-[A-Za-z], \)\{0,1\}\(--[a-z][a-z0-9-]*\)\( <\)\{0,1\}.*/\2\3/p' |
        sed 's/ <$/=/'
}

# The words of one of the program's lists, one a line: commands, patterns, conversions, fits.
_morvane_list()
{
    "$1" --list "$2" 2>/dev/null | cut -f 1
}

# Folders to go on into, and the files whose names (in any case) match the pattern.
_morvane_paths()
{
    local cur=$1 pattern=${2:-*} file IFS=$'\n'
    compopt -o filenames 2>/dev/null
    COMPREPLY+=($(compgen -d -- "$cur"))
    for file in $(compgen -f -- "$cur"); do
        [[ ! -d $file && ${file,,} == $pattern ]] && COMPREPLY+=("$file")
    done
}

_morvane_words()
{
    local IFS=$'\n'
    COMPREPLY=($(compgen -W "$1" -- "$2"))
}

# What a value of the option may be, for the program $3.
_morvane_value()
{
    local cur=$2
    case $1 in
    --convert)
        _morvane_words "$(_morvane_list "$3" conversions)" "$cur"
        [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
        ;;
    --fit) _morvane_words "$(_morvane_list "$3" fits)" "$cur" ;;
    --rotate) _morvane_words $'0\n90\n180\n270' "$cur" ;;
    --pattern) _morvane_words "$(_morvane_list "$3" patterns)" "$cur" ;;
    --align) _morvane_words $'left\ncentre\nright' "$cur" ;;
    --row-delay) _morvane_words $'0\n1\n2\n5\n10\n20' "$cur" ;;
    --pace) _morvane_words $'nominal\nline' "$cur" ;;
    --size) _morvane_words '240x128' "$cur" ;;
    --settings) _morvane_words $'115200,n,8,1\n57600,n,8,1\n19200,n,8,1\n9600,n,8,1' "$cur" ;;
    --baud) _morvane_words $'9600\n19200\n38400\n57600\n115200' "$cur" ;;
    --port)
        # The serial devices present; a path of one's own (a link, a pseudo-terminal) as a path.
        if [[ $cur == [/.~]* ]]; then
            _morvane_paths "$cur"
        else
            # A port on another machine by URL: the two forms, the rest is the user's.
            _morvane_words "$(compgen -G '/dev/ttyUSB*'; compgen -G '/dev/ttyACM*'
                compgen -G '/dev/serial/by-id/*'; compgen -G '/dev/ttyS[0-9]*'
                printf '%s\n' rfc2217:// socket://)" "$cur"
            [[ ${COMPREPLY[0]-} == *:// ]] && compopt -o nospace 2>/dev/null
        fi
        ;;
    --font)
        # Each family, and each family with one of its styles ("DejaVu Sans Bold"); a space
        # typed as "\ " is a space of the name.
        _morvane_words "$(fc-list : family style 2>/dev/null |
            sed -n -e 's/^\([^,:]*\)[^:]*:style=\([^,]*\).*/\1\n\1 \2/p' \
                -e 's/^\([^,:]*\)[^:]*$/\1/p' | sort -u)" "${cur//\\ / }"
        COMPREPLY=("${COMPREPLY[@]// /\\ }")
        ;;
    --margin) _morvane_words $'0\n1\n2\n4\n8' "$cur" ;;
    --save)
        compopt -o filenames 2>/dev/null
        local IFS=$'\n'
        COMPREPLY=($(compgen -d -- "$cur"))
        ;;
    --display)
        # The names of the displays kept in the user's and the system's settings folders.
        local file names=
        for file in "${XDG_CONFIG_HOME:-$HOME/.config}"/morvane/displays/*.conf \
            /etc/xdg/morvane/displays/*.conf; do
            [[ -f $file ]] && file=${file##*/} && names+=${file%.conf}$'\n'
        done
        _morvane_words "$names" "$cur"
        ;;
    --http) _morvane_words $'8080\n127.0.0.1:8080\n0.0.0.0:8080' "$cur" ;;
    --output | --link | --text-file | --token-file | --mqtt-password-file | --mqtt-ca)
        _morvane_paths "$cur"
        ;;
    --layout | --values) _morvane_paths "$cur" '*.json' ;;
    esac # the others take a number or a text: nothing to offer
}

_morvane()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]} command=
    COMPREPLY=()
    # "--size=2" arrives as "--size" "=" "2" where "=" breaks words, else as one word.
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]]; then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    elif [[ $cur == --*=* ]]; then
        prev=${cur%%=*} cur=${cur#*=}
    fi
    [[ $prev == -o ]] && prev=--output

    local commands
    commands=$(_morvane_list "${COMP_WORDS[0]}" commands)
    if ((COMP_CWORD > 1)) && grep -q -x -F -e "${COMP_WORDS[1]}" <<<"$commands"; then
        command=${COMP_WORDS[1]}
    fi
    local options
    options=$(_morvane_options "${COMP_WORDS[0]}" "$command")
    if [[ $prev == --* ]] && grep -q -x -e "$prev=" <<<"$options"; then
        _morvane_value "$prev" "$cur" "${COMP_WORDS[0]}"
    elif [[ $cur == -* ]]; then
        _morvane_words "$options" "$cur"
        [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
    elif [[ -z $command ]]; then
        ((COMP_CWORD == 1)) && _morvane_words "$commands" "$cur"
    elif [[ $command == send || $command == serve ]]; then
        _morvane_paths "$cur" '*.@(bmp|gif|jpg|jpeg|png)'
    elif [[ $command == decode ]]; then
        _morvane_paths "$cur"
    fi
}

complete -F _morvane morvane
