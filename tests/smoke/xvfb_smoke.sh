#!/usr/bin/env bash
# Runs the built program in a real X server (Xvfb, no window manager):
# started without words, the main window appears with its title, the splash
# picture is on screen pixel for pixel, and the close box ends the program
# with status 0.
#   xvfb_smoke.sh <lundrove> <send_close_request or "none"> <intro.bmp>
# Exit 77 (skipped) only when Xvfb is not installed.
set -euo pipefail

program=$(realpath "$1")
close_helper=$2
[[ "$close_helper" == "none" ]] || close_helper=$(realpath "$close_helper")
intro_bmp=$(realpath "$3")

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIPPED: Xvfb is not installed (scripts/bootstrap installs it)"
  exit 77
fi
for tool in xdotool import compare; do
  command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is missing (scripts/bootstrap installs it)"; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
  [[ -n "$program_pid" ]] && kill "$program_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A free display number, chosen by the server itself.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [[ -s "$work/display" ]] && break
  sleep 0.1
done
[[ -s "$work/display" ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
unset QT_QPA_PLATFORM

# Beside an archive, which only a word on the command line would open.
mkdir "$work/run"
cd "$work/run"
printf 'PACK\014\000\000\000\000\000\000\000' >words.pak
"$program" >"$work/program.log" 2>&1 &
program_pid=$!

window=""
for _ in $(seq 1 100); do
  window=$(xdotool search --onlyvisible --name '^Lundrove Version 1\.0$' 2>/dev/null | head -n1 || true)
  [[ -n "$window" ]] && break
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended early: $(cat "$work/program.log")"
  sleep 0.1
done
[[ -n "$window" ]] || fail "no window titled \"Lundrove Version 1.0\" appeared"
echo "window $window: $(xdotool getwindowgeometry "$window" | tr '\n' ' ')"

# The frame holds the menu bar over the 480 x 360 picture.
eval "$(xdotool getwindowgeometry --shell "$window")"
(( WIDTH == 480 )) || fail "client width $WIDTH, expected 480"
menu_bar=$(( HEIGHT - 360 ))
(( menu_bar > 0 )) || fail "client height $HEIGHT leaves no room for the menu bar"

# The splash picture, compared with the INTRO bitmap pixel for pixel. The
# picture is drawn once the window is exposed; give it a moment.
differing=""
for _ in $(seq 1 30); do
  import -window root -crop "480x360+${X}+$(( Y + menu_bar ))" +repage "$work/picture.png"
  differing=$(compare -metric AE "$work/picture.png" "$intro_bmp" null: 2>&1 || true)
  [[ "$differing" == "0" ]] && break
  sleep 0.2
done
[[ "$differing" == "0" ]] || fail "the window does not show the splash picture ($differing pixels differ)"
echo "splash picture on screen"
[[ $(ls "$work/run") == "words.pak" ]] ||
  fail "the program made files: $(ls "$work/run" | tr '\n' ' ')"

# The close box: Idle has no question, so the program ends with 0.
if [[ "$close_helper" != "none" ]]; then
  "$close_helper" "$window" || fail "could not send the close request"
else
  xdotool mousemove --window "$window" 27 8 click 1
  sleep 0.5
  xdotool key q
fi
status=""
for _ in $(seq 1 100); do
  if ! kill -0 "$program_pid" 2>/dev/null; then
    status=0
    wait "$program_pid" || status=$?
    break
  fi
  sleep 0.1
done
program_pid_done=$program_pid
program_pid=""
[[ -n "$status" ]] || { kill "$program_pid_done" 2>/dev/null || true; fail "the program did not end within 10 s"; }
(( status == 0 )) || fail "the program ended with status $status: $(cat "$work/program.log")"
echo "PASS: closed with status 0"
