#!/usr/bin/env bash
# Runs a Windows program of the build under Wine on the tests' shared X
# display, when it is up (listing the tests needs none), in the Wine prefix
# whose desktop lives there (see display.sh). CMake runs the Win32
# backend's tests through it.
#   tests/platform/win32/on_display.sh <display folder> program.exe [arguments...]
set -euo pipefail
folder=$1
shift
export LUNDROVE_WINEPREFIX="$folder/prefix"
if [[ -s "$folder/display" ]]; then
  DISPLAY=":$(head -n1 "$folder/display")"
  export DISPLAY
fi
exec "$(cd "$(dirname "$0")/../../wine" && pwd)/run.sh" "$@"
