#!/usr/bin/env bash
# The program's first word and its display, with no display at all: --help
# and --version answer on standard output with status 0, any other option is
# refused in one line on standard error with status 2, a name that begins
# with "-" is given as ./-name, and without a display (none named, or one
# that nobody serves) the program says so in one line and ends with status 1
# instead of aborting.
#   start_words.sh <lundrove>
set -euo pipefail

program=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

cd "$work"
# No display, no toolkit platform chosen for it.
run() {
  out=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" "$program" "${words[@]}" \
    >"$work/out" 2>"$work/err" </dev/null || out=$?
}

# words | status | standard output has | standard error has (one line when given)
cases=(
  "--help|0|Usage : lundrove [FICHIER.pak]|"
  "--version|0|lundrove 1.0|"
  "--help -x|0|Usage : lundrove|"
  "-platform offscreen|2||option inconnue « -platform »"
  "-|2||option inconnue « - »"
  "--aide|2||option inconnue « --aide »"
  "-h|2||usage : lundrove [--help | --version | FICHIER.pak]"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r line want_status want_out want_err <<<"$entry"
  read -r -a words <<<"$line"
  step "lundrove $line"
  run
  ((out == want_status)) || fail "'$line' ended with status $out, not $want_status: $(cat "$work/err")"
  if [[ -n "$want_out" ]]; then
    grep -qF -- "$want_out" "$work/out" || fail "'$line' printed: $(cat "$work/out")"
    [[ ! -s "$work/err" ]] || fail "'$line' wrote on standard error: $(cat "$work/err")"
  fi
  if [[ -n "$want_err" ]]; then
    [[ ! -s "$work/out" ]] || fail "'$line' wrote on standard output: $(cat "$work/out")"
    (($(wc -l <"$work/err") == 1)) || fail "'$line' wrote more than one line: $(cat "$work/err")"
    grep -qF -- "$want_err" "$work/err" || fail "'$line' said: $(cat "$work/err")"
  fi
done

# An archive whose name begins with "-" is reached as ./-name: the window is
# then asked for, and with no display it cannot open.
printf 'PACK' >"$work/-x.pak"
for display in none ":$((RANDOM % 1000 + 5000))"; do
  for line in "" "./-x.pak"; do
    step "lundrove $line with display $display"
    read -r -a words <<<"$line"
    if [[ $display == none ]]; then run; else run DISPLAY="$display"; fi
    ((out == 1)) || fail "without a display the program ended with status $out: $(cat "$work/err")"
    grep -qF "aucun affichage n'est joignable" "$work/err" ||
      fail "no clear message without a display: $(cat "$work/err")"
    ! grep -qi "reinstall" "$work/err" || fail "the message advises reinstalling: $(cat "$work/err")"
  done
done
echo "PASS"
