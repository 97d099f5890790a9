#!/usr/bin/env bash
# Starts the program in a real X server (Xvfb, no window manager) the way a
# file manager does, with an archive on its command line, and looks at the
# screen: the work screen shows the archive's three rows in the list and 3
# in the file counter. The archive lies in a folder whose name has a space
# and accents, the locale is C.UTF-8, and the words after the archive are
# toolkit options that must not be taken (another platform, a display that
# does not exist) and a second archive that must not be opened. Then, given
# a file that is not an archive, the program shows a box.
#   xvfb_open_archive.sh <lundrove> <folder of c0.bmp ... c9.bmp> [screenshot.png]
# The screenshot of the window is kept at the given path when one is given.
# Exit 77 (skipped) only when Xvfb is not installed.
set -euo pipefail

program=$(realpath "$1")
art=$(realpath "$2")
keep_screenshot=${3:-}

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
skip_without Xvfb
need xdotool import convert compare

# An archive of three files: "PACK", directory at 12, three records, data.
folder="$work/Jeux d'été"
mkdir -p "$folder" "$work/run"
archive="$folder/mon archive.pak"
{
  printf 'PACK'
  le32 12
  le32 192
  record maps/start.bsp 204 4
  record sound/coup.wav 208 3
  record readme.txt 211 2
  printf 'abcdefghi'
} >"$archive"
printf 'PACK\014\000\000\000\000\000\000\000' >"$work/run/other.pak"

start_xvfb
unset QT_QPA_PLATFORM
export HOME="$work/run" LANG=C.UTF-8 LC_ALL=C.UTF-8

cd "$work/run"
"$program" "$archive" -platform offscreen -display :999 other.pak >"$work/program.log" 2>&1 &
program_pid=$!

wait_until 30 "no window titled \"Lundrove Version 1.0\" on the X server" find_main_window
window=$main_window
eval "$(xdotool getwindowgeometry --shell "$window")"
menu_bar=$((HEIGHT - 360))
(( WIDTH == 480 && menu_bar > 0 )) || fail "the window is ${WIDTH}x${HEIGHT}"

# The client area, for the checks below; (x, y) are client coordinates.
shot="$work/client.png"
grab() { import -window root -crop "480x360+${X}+$((Y + menu_bar))" +repage "$shot" 2>/dev/null; }
# Whether the 6 x 10 counter cell at client x $1 shows the glyph bitmap $2.
cell_shows() {
  convert "$shot" -crop "6x10+$1+337" +repage "$work/cell.png" &&
    [[ "$(compare -metric AE "$work/cell.png" "$2" null: 2>&1 || true)" == "0" ]]
}
# The box around the dark pixels in the upper part of the list's inside
# (the list is 7..299 x 74..344), as "width height x y" relative to it.
list_ink() {
  convert "$shot" -crop 280x220+10+77 +repage -colorspace gray -threshold 50% -negate \
    -format '%@' info: 2>/dev/null | sed -E 's/([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)/\1 \2 \3 \4/'
}
# Three list lines: ink from the top line down to the third and no further
# (a line is 13 pixels high in the program's font: two end near 21, three
# near 34, four near 47).
three_rows_listed() {
  local w h x y
  read -r w h x y <<<"$(list_ink)" || return 1
  [[ -n "$h" ]] && (( w > 20 && y < 8 && y + h >= 28 && y + h <= 44 ))
}
archive_on_screen() { grab && cell_shows 246 "$art/c3.bmp" && three_rows_listed; }
shown=no
if within 15 while_program_runs "the work screen of the archive" archive_on_screen; then
  shown=yes
fi
[[ -n "$keep_screenshot" && -s "$shot" ]] && cp "$shot" "$keep_screenshot"
[[ $shown == yes ]] || fail "the window does not show the three rows and the counter 3 (list ink: $(list_ink))"
echo "work screen of \"$archive\": three rows listed, the counter shows 3"
# No box came up: the archive opened without a question or an error.
[[ $(titled_window_count) == 1 ]] ||
  fail "another window with the program's title is open (a box?)"
[[ $(ls "$work/run") == "other.pak" ]] || fail "files made in the current folder: $(ls "$work/run")"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=""

# A file that is not an archive: the box comes up over the splash picture.
printf 'pas un pak' >"$folder/notes.pak"
"$program" "$folder/notes.pak" >"$work/program.log" 2>&1 &
program_pid=$!
two_windows() { (($(titled_window_count) >= 2)); }
wait_until 30 "no box came up for a file that is not an archive" two_windows
boxes=$(titled_window_count)
(( boxes == 2 )) || fail "no box came up for a file that is not an archive ($boxes windows)"
echo "a file that is not an archive: a box over the main window"
echo "PASS: opened from the command line"
