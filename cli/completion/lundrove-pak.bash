# bash completion for lundrove-pak: verbs, each verb's options, archive
# names (*.pak) and, after the archive, the names of its entries as
# `lundrove-pak list` prints them.

_lundrove_pak_entries() {
    local archive=$1 cur=$2 name
    # list prints one name a line, control characters escaped: every line is
    # one name, offered quoted for the shell.
    while IFS= read -r name; do
        if [[ $name == "$cur"* ]]; then
            COMPREPLY+=("$(printf '%q' "$name")")
        fi
    done < <(lundrove-pak list -- "$archive" 2>/dev/null)
}

# The words of `compgen "$@"`, one each whatever they hold.
_lundrove_pak_compgen() {
    mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen "$@")
}

_lundrove_pak() {
    local cur prev verb archive i
    COMPREPLY=()
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    local verbs="list extract cat create add delete check diff"

    if [[ $COMP_CWORD -eq 1 ]]; then
        _lundrove_pak_compgen -W "$verbs --help --version" -- "$cur"
        return
    fi
    verb=${COMP_WORDS[1]}

    local options
    case $verb in
        list) options="--long --sha256 --json --quiet --help -l -q -h" ;;
        extract) options="--directory --flat --keep-old-files --to-stdout --verbose --exclude
                          --files-from --null --quiet --help -C -k -O -v -T -q -h" ;;
        cat) options="--exclude --files-from --null --quiet --help -T -q -h" ;;
        create) options="--directory --verbose --exclude --files-from --null --quiet
                         --help -C -v -T -q -h" ;;
        add) options="--directory --verbose --compact --exclude --files-from --null --quiet
                      --help -C -v -T -q -h" ;;
        delete) options="--verbose --compact --quiet --help -v -q -h" ;;
        check) options="--quiet --help -q -h" ;;
        diff) options="--json --quiet --help -q -h" ;;
        *) return ;;
    esac

    case $prev in
        -C | --directory)
            _lundrove_pak_compgen -d -- "$cur"
            return
            ;;
        -T | --files-from)
            _lundrove_pak_compgen -f -- "$cur"
            return
            ;;
        --exclude)
            return
            ;;
    esac

    if [[ $cur == -* ]]; then
        _lundrove_pak_compgen -W "$options" -- "$cur"
        return
    fi

    # The first word that is not an option (nor an option's value) is the
    # archive.
    archive=
    local ended=
    for ((i = 2; i < COMP_CWORD; i++)); do
        local word=${COMP_WORDS[i]}
        if [[ -z $ended && $word == -- ]]; then
            ended=1
        elif [[ -z $ended && ($word == -C || $word == --directory || $word == -T ||
                              $word == --files-from || $word == --exclude) ]]; then
            ((i++))
        elif [[ -n $ended || $word != -* ]]; then
            archive=$word
            break
        fi
    done

    if [[ -z $archive ]]; then
        compopt -o filenames 2>/dev/null
        _lundrove_pak_compgen -f -X '!*.[pP][aA][kK]' -- "$cur"
        _lundrove_pak_compgen -d -- "$cur"
        return
    fi
    case $verb in
        list | extract | cat | delete)
            _lundrove_pak_entries "$archive" "$cur"
            ;;
        diff)
            compopt -o filenames 2>/dev/null
            _lundrove_pak_compgen -f -X '!*.[pP][aA][kK]' -- "$cur"
            _lundrove_pak_compgen -d -- "$cur"
            ;;
        create | add)
            compopt -o filenames 2>/dev/null
            _lundrove_pak_compgen -f -- "$cur"
            ;;
    esac
} &&
    complete -F _lundrove_pak lundrove-pak
