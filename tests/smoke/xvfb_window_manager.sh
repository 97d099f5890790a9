#!/usr/bin/env bash
# The program under a window manager (openbox) in a real X server, as on a
# desktop: the boxes and the extract-to dialog are kept over the main window
# (transient for it, above it after a click on it) while the main window
# stays usable; boxes have no minimise or maximise, the fixed-size main
# window no maximise; and a quit confirmed while a box is left open ends the
# program.
#   xvfb_window_manager.sh <lundrove>
# Exit 77 (skipped) when Xvfb or openbox is not installed.
set -euo pipefail

program=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
skip_without Xvfb openbox
need xdotool xprop xwininfo

mkdir "$work/run"
{
  printf 'PACK'
  le32 12
  le32 64
  record a.txt 76 2
  printf 'ab'
} >"$work/run/game.pak"

start_xvfb
export HOME="$work/run" LANG=C.UTF-8 LC_ALL=C.UTF-8
unset QT_QPA_PLATFORM
openbox --sm-disable >"$work/openbox.log" 2>&1 &
smoke_pids+=($!)
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_until 20 "openbox did not start (see $work/openbox.log)" wm_running

cd "$work/run"
"$program" game.pak >"$work/program.log" 2>&1 &
program_pid=$!
wait_until 30 "no main window" find_main_window

# The actions the window manager offers on a window, one word a line.
actions() { xprop -id "$1" _NET_WM_ALLOWED_ACTIONS 2>/dev/null | tr -s ', =' '\n\n\n' | grep '^_NET_WM_ACTION' || true; }
offers() { actions "$1" | grep -qx "_NET_WM_ACTION_$2"; }
transient_for() { xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | grep -o '0x[0-9a-f]*' || true; }
# The position of a window in the stacking order, bottom first.
stacking_index() {
  local id list i=0
  list=$(xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*')
  for id in $list; do
    (($1 == id)) && { echo "$i"; return; }
    i=$((i + 1))
  done
  echo -1
}
main_active() { (($(xprop -root _NET_ACTIVE_WINDOW | grep -o '0x[0-9a-f]*' | head -n1) == main_window)); }
above_main() { (($(stacking_index "$1") > $(stacking_index "$main_window"))); }
# The window manager gives actions once it manages the window.
managed() { [[ -n "$(actions "$1")" ]]; }

step "the main window: no maximise, minimise kept"
wait_until 20 "openbox does not manage the main window" managed "$main_window"
! offers "$main_window" MAXIMIZE_HORZ || fail "the fixed-size main window can be maximised: $(actions "$main_window" | tr '\n' ' ')"
offers "$main_window" MINIMIZE || fail "the main window cannot be minimised"

# Clicks the main window's client area at (x, y), as the user does.
# (xwininfo: under a window manager xdotool counts the frame twice.)
click_main() {
  local x y height
  x=$(xwininfo -id "$main_window" | sed -n 's/.*Absolute upper-left X: *//p')
  y=$(xwininfo -id "$main_window" | sed -n 's/.*Absolute upper-left Y: *//p')
  height=$(xwininfo -id "$main_window" | sed -n 's/.*Height: *//p')
  xdotool mousemove $((x + $1)) $((y + height - 360 + $2)) click 1
}

check_kept_over_main() {
  local window=$1 what=$2
  wait_until 20 "openbox does not manage $what" managed "$window"
  (($(transient_for "$window") == main_window)) ||
    fail "$what is transient for $(transient_for "$window"), not for the main window $main_window"
  # The window asks for no minimise or maximise (functions and buttons of
  # its Motif hints); openbox honours the maximise part and keeps its own
  # minimise, which takes the main window along with a transient.
  local hints functions decorations
  hints=$(xprop -id "$window" _MOTIF_WM_HINTS | grep -o '0x[0-9a-f]*' | tr '\n' ' ')
  read -r _ functions decorations _ <<<"$hints"
  ((functions != 0 && (functions & 0x18) == 0 && (decorations & 0x60) == 0)) ||
    fail "$what asks for a minimise or maximise button (Motif hints $hints)"
  ! offers "$window" MAXIMIZE_HORZ || fail "$what can be maximised"
  click_main 10 345  # the caption of the counter, beside whatever is open
  # The main window comes up first: the click is handled once it is active.
  wait_until 10 "the click did not reach the main window" main_active
  wait_until 5 "$what went behind the main window after a click on it" above_main "$window"
}

step "the extract-to dialog is kept over the main window"
xdotool windowactivate --sync "$main_window" 2>/dev/null || true
click_main 392 232  # "Extraire tous les fichiers"
wait_until 20 "no extract-to dialog" some_other_titled_window
dialog=$(other_titled_windows | head -n1)
check_kept_over_main "$dialog" "the extract-to dialog"

step "the close confirmation is kept over the main window and left open"
xdotool windowactivate --sync "$main_window" 2>/dev/null || true
xdotool key ctrl+w
box_appeared() { [[ "$(other_titled_windows | grep -cvx "$dialog")" -ge 1 ]]; }
wait_until 20 "Ctrl+W brought no close confirmation" box_appeared
box=$(other_titled_windows | grep -vx "$dialog" | head -n1)
check_kept_over_main "$box" "the close confirmation"

step "Ctrl+Q in the main window and Return: the program ends, the box unanswered"
xdotool windowactivate --sync "$main_window" 2>/dev/null || true
xdotool key ctrl+q
second_box() { [[ "$(other_titled_windows | grep -cvx -e "$dialog" -e "$box")" -ge 1 ]]; }
wait_until 20 "Ctrl+Q brought no confirmation" second_box
quit_box=$(other_titled_windows | grep -vx -e "$dialog" -e "$box" | head -n1)
xdotool windowactivate --sync "$quit_box" 2>/dev/null || true
xdotool key Return
wait_for_end "the quit confirmed while the close confirmation was open"
echo "PASS"
