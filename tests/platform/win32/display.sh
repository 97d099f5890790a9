#!/usr/bin/env bash
# The X display the Win32 backend's tests share (Xvfb, no window manager),
# with the Wine prefix whose desktop lives on it: <folder>/prefix, apart from
# the prefix of the other Windows tests, whose desktop has no display. CTest
# starts both before the first of these tests and stops them after the last.
#   display.sh start <folder>   starts Xvfb, writes <folder>/display and pid
#   display.sh stop <folder>    stops it and the prefix's Wine server
# The server is started as the real-display checks start theirs
# (tests/smoke/lib.sh), again when no client reaches it.
# Exit 77 (skipped) from start when Xvfb is not installed.
set -euo pipefail
action=$1
folder=$2
run="$(cd "$(dirname "$0")/../../wine" && pwd)/run.sh"
export LUNDROVE_WINEPREFIX="$folder/prefix"
source "$(dirname "${BASH_SOURCE[0]}")/../../smoke/lib.sh"

case "$action" in
  start)
    skip_without Xvfb
    need xdotool
    mkdir -p "$folder"
    # A session of its own, its output to a file: the server runs on after
    # this script, while the tests use it.
    start_xvfb "$folder"
    # A server of this prefix may be left from listing the tests, which
    # needs no display: its desktop would have none. The next one starts
    # here, on this display.
    if [[ -f "$LUNDROVE_WINEPREFIX/system.reg" ]]; then
      WINEPREFIX="$LUNDROVE_WINEPREFIX" wineserver -k 2>/dev/null || true
      WINEPREFIX="$LUNDROVE_WINEPREFIX" wineserver -w 2>/dev/null || true
    fi
    # With no window manager, Wine draws the frames itself and waits for no
    # manager when a window is hidden.
    "$run" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
    ;;
  stop)
    if [[ -s "$folder/pid" ]]; then
      kill "$(cat "$folder/pid")" 2>/dev/null || true
    fi
    rm -f "$folder/display" "$folder/pid"
    if [[ -f "$LUNDROVE_WINEPREFIX/system.reg" ]]; then
      WINEPREFIX="$LUNDROVE_WINEPREFIX" wineserver -k 2>/dev/null || true
    fi
    ;;
  *)
    echo "display.sh start|stop <folder>" >&2
    exit 2
    ;;
esac
