#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, quietly, in a Wine prefix
# of the build's own (build/windows/wineprefix, made on first use), so no
# user's Wine set-up is read or changed. CMake uses it to run the test
# programs of the windows preset.
#   tests/wine/run.sh program.exe [arguments...]
set -euo pipefail
program=$1
shift

# The prefix lives in the build folder: the nearest folder up from the
# program that holds a CMakeCache.txt.
build=$(cd "$(dirname "$program")" && pwd)
while [[ "$build" != / && ! -f "$build/CMakeCache.txt" ]]; do
  build=$(dirname "$build")
done
[[ -f "$build/CMakeCache.txt" ]] || build=$(cd "$(dirname "$program")" && pwd)

export WINEPREFIX=${LUNDROVE_WINEPREFIX:-$build/wineprefix}
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and their installers would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

# One prefix made once, and one server for the whole run, even when many
# tests start at the same time. The server is kept for a minute after its
# last program: with the default few seconds it may be ending just as the
# next test starts, which then fails with a reset connection; it exits by
# itself. Wine's own helper programs start with a new server and live as
# long as it does: they are started here, with no pipe of a caller (a test
# runner reading this program's output would wait for them).
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
if wineserver -p60 >/dev/null 2>&1; then
  wine cmd /c exit >/dev/null 2>&1 </dev/null
fi
flock -u 9
exec 9>&-

# The program's output goes through a file, not straight to the caller: a
# helper Wine starts on the program's behalf (the desktop of a window
# program on a new server) inherits its output and lives on with the
# server, and a test runner reading a pipe would wait for it until its
# time runs out.
output=$(mktemp)
trap 'rm -f "$output"' EXIT
status=0
wine "$program" "$@" >"$output" 2>&1 </dev/null || status=$?
cat "$output"
exit "$status"
