#!/usr/bin/env bash
# How scripts/bootstrap gets the right to install: as root it calls apt-get
# itself, as another user it goes through sudo, and with neither it stops
# with status 1 and one line that says to run it as root. The system's
# package tools are stand-ins on PATH that report every package missing and
# record how they were called; the other user is nobody (setpriv).
#   bootstrap_privileges.sh <source folder>
set -euo pipefail

source=$(realpath "$1")
command -v setpriv >/dev/null || { echo "skipped: no setpriv"; exit 77; }
(( $(id -u) == 0 )) || { echo "skipped: needs root to act as another user"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# fake_tools <folder> <with sudo: yes|no>
fake_tools() {
  mkdir -p "$1"
  ln -s "$(command -v id)" "$1/id"
  ln -s "$(command -v env)" "$1/env"
  printf '#!/bin/bash\nprintf "unknown ok not-installed"\n' >"$1/dpkg-query"
  printf '#!/bin/bash\necho "apt-get $*" >>%q/calls\n' "$1" >"$1/apt-get"
  if [[ $2 == yes ]]; then
    printf '#!/bin/bash\necho "sudo $*" >>%q/calls\nexec "$@"\n' "$1" >"$1/sudo"
  fi
  chmod 755 "$1"/*
  : >"$1/calls"
  chmod 666 "$1/calls"
}

# user, sudo there, expected status, expected first call ("" for none)
cases=(
  "root no 0 apt-get update -qq"
  "nobody yes 0 sudo apt-get"
  "nobody no 1 "
)
for row in "${cases[@]}"; do
  read -r user with_sudo status first_call <<<"$row"
  tools="$work/$user-$with_sudo"
  fake_tools "$tools" "$with_sudo"
  as=()
  [[ $user == root ]] || as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  set +e
  "${as[@]}" env -i PATH="$tools" "$BASH" "$source/scripts/bootstrap" run >"$tools/out" 2>"$tools/err"
  got=$?
  set -e
  what="$user, sudo $with_sudo"
  (( got == status )) || fail "$what: status $got, expected $status ($(cat "$tools/err"))"
  if [[ -n $first_call ]]; then
    [[ "$(head -n 1 "$tools/calls")" == "$first_call"* ]] ||
      fail "$what: first call '$(head -n 1 "$tools/calls")', expected '$first_call'"
  else
    [[ ! -s "$tools/calls" ]] || fail "$what: called $(cat "$tools/calls")"
    [[ ! -s "$tools/out" ]] || fail "$what: printed on stdout: $(cat "$tools/out")"
    (( $(wc -l <"$tools/err") == 1 )) || fail "$what: not one line: $(cat "$tools/err")"
    grep -q 'as root' "$tools/err" || fail "$what: the line does not say to run it as root: $(cat "$tools/err")"
  fi
done

if (( failures > 0 )); then
  exit 1
fi
echo "PASS: bootstrap as root, through sudo, and without either"
