#!/usr/bin/env bash
# Drags files onto the program in a real X server (Xvfb, no window manager),
# from another process that plays the file manager (drag_source), with the
# mouse moved by xdotool: an archive dropped on the Idle window opens and
# its three rows are listed; two files dropped on its list are added (the
# counter shows 5); the dropped files stay where they were (a copy, never a
# move); Ctrl+W then asks for the close confirmation.
#   xvfb_drop_files.sh <lundrove> <drag_source> <folder of c0.bmp ... c9.bmp>
# Exit 77 (skipped) only when Xvfb is not installed.
set -euo pipefail

program=$(realpath "$1")
drag_source=$(realpath "$2")
art=$(realpath "$3")

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
skip_without Xvfb
need xdotool import convert compare

mkdir -p "$work/files" "$work/run"
archive="$work/files/trois fichiers.pak"
{
  printf 'PACK'
  le32 12
  le32 192
  record a.txt 204 1
  record b.txt 205 1
  record c.txt 206 1
  printf 'abc'
} >"$archive"
printf 'un' >"$work/files/note d'été.txt"
printf 'deux' >"$work/files/deux.bin"

start_xvfb
unset QT_QPA_PLATFORM
export HOME="$work/run" LANG=C.UTF-8 LC_ALL=C.UTF-8

cd "$work/run"
"$program" >"$work/program.log" 2>&1 &
program_pid=$!
wait_until 30 "no window titled \"Lundrove Version 1.0\"" find_main_window
window=$main_window
eval "$(xdotool getwindowgeometry --shell "$window")"
menu_bar=$((HEIGHT - 360))
client_x=$X
client_y=$((Y + menu_bar))

# Drags the files from a new source window at the screen's top left corner
# to the client point $1,$2 of the main window, in small steps, and leaves
# the source running as a file manager would.
drag_to() {
  local x=$((client_x + $1)) y=$((client_y + $2))
  shift 2
  "$drag_source" "$@" >"$work/drag.log" 2>&1 &
  smoke_pids+=($!)
  drag_window=""
  wait_until 10 "the drag source did not come up" find_drag_window
  xdotool mousemove 50 40 mousedown 1
  for step in $(seq 1 12); do
    xdotool mousemove $((50 + step * (x - 50) / 12)) $((40 + step * (y - 40) / 12))
    sleep 0.05
  done
  sleep 0.2
  xdotool mouseup 1
  within 5 drop_answered || true
  local done_with
  done_with=$(grep -E '^(copy|move|link|none)$' "$work/drag.log" || true)
  [[ "$done_with" == copy ]] || fail "the window took the drop as \"$done_with\", not as a copy"
  xdotool windowunmap "$drag_window"
}
# Sets drag_window to the newest drag source window, if there is one.
find_drag_window() {
  drag_window=$(windows_named '^drag source$' | tail -n1)
  [[ -n "$drag_window" ]]
}
# Whether the drag source has told how the drop was taken.
drop_answered() { grep -qE '^(copy|move|link|none)$' "$work/drag.log" 2>/dev/null; }

# Whether the units cell of the counter shows the digit $1.
counter_shows() { take_screenshot && client_region_is 6 10 246 337 "$art/c$1.bmp" 0 0; }
# wait_for_counter DIGIT MESSAGE
wait_for_counter() { wait_until 10 "$2" counter_shows "$1"; }

drag_to 240 180 "$archive"
wait_for_counter 3 "the archive dropped on the Idle window did not open with its three rows"
echo "archive dropped on the splash: opened, the counter shows 3"

drag_to 150 200 "$work/files/note d'été.txt" "$work/files/deux.bin"
wait_for_counter 5 "the two files dropped on the list were not added"
echo "two files dropped on the list: added, the counter shows 5"

[[ $(titled_window_count) == 1 ]] ||
  fail "another window with the program's title is open (a box?)"

# Ctrl+W, the key beside "&Fermer le PAK": the added files are unsaved, so
# the close confirmation comes up.
xdotool windowfocus --sync "$window"
xdotool key ctrl+w
two_windows() { (($(titled_window_count) >= 2)); }
wait_until 10 "Ctrl+W brought up no close confirmation" two_windows
boxes=$(titled_window_count)
(( boxes == 2 )) || fail "Ctrl+W brought up no close confirmation"
echo "Ctrl+W: the close confirmation"
for name in "trois fichiers.pak" "note d'été.txt" deux.bin; do
  [[ -f "$work/files/$name" ]] || fail "$name is gone from where it was dropped from"
done
echo "PASS: files dropped from another program"
