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

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
skip_without Xvfb
need xdotool import compare

start_xvfb
unset QT_QPA_PLATFORM

# Beside an archive, which only a word on the command line would open.
mkdir "$work/run"
cd "$work/run"
printf 'PACK\014\000\000\000\000\000\000\000' >words.pak
"$program" >"$work/program.log" 2>&1 &
program_pid=$!

wait_until 30 "no window titled \"Lundrove Version 1.0\" appeared" find_main_window
window=$main_window
echo "window $window: $(xdotool getwindowgeometry "$window" | tr '\n' ' ')"

# The frame holds the menu bar over the 480 x 360 picture.
eval "$(xdotool getwindowgeometry --shell "$window")"
(( WIDTH == 480 )) || fail "client width $WIDTH, expected 480"
menu_bar=$(( HEIGHT - 360 ))
(( menu_bar > 0 )) || fail "client height $HEIGHT leaves no room for the menu bar"

# The splash picture, compared with the INTRO bitmap pixel for pixel. The
# picture is drawn once the window is exposed; give it a moment.
client_x=$X
client_y=$((Y + menu_bar))
differing=""
splash_shown() {
  take_screenshot || return 1
  convert "$work/screen.png" -crop "480x360+${client_x}+${client_y}" +repage "$work/picture.png"
  differing=$(compare -metric AE "$work/picture.png" "$intro_bmp" null: 2>&1 || true)
  [[ "$differing" == "0" ]]
}
within 10 splash_shown ||
  fail "the window does not show the splash picture ($differing pixels differ)"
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
wait_for_end "the close request"
echo "PASS: closed with status 0"
