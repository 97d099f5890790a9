#!/bin/bash
# The bash completion of lundrove-pak, driven as bash drives it: verbs,
# options of the verb, archives, and entry names read from the archive.
# Usage: completion.sh COMPLETION_FILE PROGRAM
set -u
completion=$(realpath "$1")
program=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/tree/maps"
ln -s "$program" "$work/bin/lundrove-pak"
export PATH="$work/bin:$PATH"
printf a >"$work/tree/maps/start.bsp"
printf b >"$work/tree/maps/end.bsp"
printf c >"$work/tree/readme.txt"
printf d >"$work/tree/read me too.txt"
cd "$work" || exit 1
lundrove-pak create game.pak -C tree . || exit 1
touch other.txt

# shellcheck source=/dev/null
source "$completion"
failed=0

# Completes the words given (the last one the word being typed) and
# compares the sorted answer with what is expected.
expect() {
    local expected=$1
    shift
    COMP_WORDS=(lundrove-pak "$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _lundrove_pak
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
    if [[ "$got" != "$expected" ]]; then
        echo "FAIL: lundrove-pak $* -> '$got', expected '$expected'"
        failed=1
    fi
}

expect "cat check create " c
expect "diff " di
expect "--files-from --flat " extract game.pak --f
expect "--sha256 " list --s
expect "bin game.pak tree " list ""  # archives and folders, not other.txt
expect "maps/end.bsp maps/start.bsp " extract game.pak maps/
expect 'read\ me\ too.txt readme.txt ' cat game.pak r
expect "maps/end.bsp " delete -v game.pak maps/e
expect "maps/end.bsp " extract -C tree game.pak maps/e
expect "tree " extract game.pak -C t
expect "game.pak " diff game.pak g
expect "--compact " add game.pak --co
expect "--compact " delete game.pak --c
exit $failed
