#!/usr/bin/env bash
# Runs a Windows program of the build under Wine on an X display of its own
# (Xvfb, no window manager), as the Win32 backend's tests need windows:
# Wine draws the frames itself there. CMake runs those tests through it.
#   tests/platform/win32/on_display.sh program.exe [arguments...]
# Exit 77 (skipped) when Xvfb is not installed.
set -euo pipefail
run="$(cd "$(dirname "$0")/../../wine" && pwd)/run.sh"

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIPPED: Xvfb is not installed (scripts/bootstrap installs it)"
  exit 77
fi

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
deadline=$((SECONDS + 20))
until [[ -s "$work/display" ]]; do
  if ((SECONDS >= deadline)); then
    echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2
    exit 1
  fi
  sleep 0.05
done
export DISPLAY=":$(head -n1 "$work/display")"

# With no window manager, frames drawn by Wine: no wait for a manager that
# never answers when a window is hidden.
"$run" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
"$run" "$@"
