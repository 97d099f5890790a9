#!/usr/bin/env bash
# Drives the built program in a real X server (Xvfb, no window manager) the
# way a person would, with xdotool: open an archive through the menu and the
# file dialog, extract all its files into a folder through the extract-to
# dialog, build it under a new name typed into the path box, and quit.
# The files on disk are then compared byte for byte with what the archive
# holds and with the layout the build writes.
#   xvfb_end_to_end.sh <lundrove> <folder of the digit bitmaps c0.bmp ... c9.bmp>
# Exit 77 (skipped) only when Xvfb or xdotool is not installed.
set -euo pipefail

program=$(realpath "$1")
art=$(realpath "$2")
title='Lundrove Version 1.0'

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
skip_without Xvfb xdotool
need import compare convert cmp xprop

# ---------------------------------------------------------------------------
# Fixture bytes.

mkdir "$work/parts" "$work/data" "$work/run" "$work/home"
every_byte_thrice >"$work/parts/start.bsp"
printf 'Bonjour \xe9t\xe9\n' >"$work/parts/readme.txt"  # Windows-1252 text
: >"$work/parts/empty.dat"
start_len=$(size "$work/parts/start.bsp")
readme_len=$(size "$work/parts/readme.txt")

# The archive as another tool may lay it out: data first, in another order
# than the directory, and the directory at the end of the file.
readme_pos=12
start_pos=$((readme_pos + readme_len))
empty_pos=$((start_pos + start_len))
dir_pos=$empty_pos
archive="$work/data/game.pak"
{
  printf 'PACK'
  le32 "$dir_pos"
  le32 $((3 * 64))
  cat "$work/parts/readme.txt" "$work/parts/start.bsp"
  record maps/start.bsp "$start_pos" "$start_len"
  record readme.txt "$readme_pos" "$readme_len"
  record empty.dat "$empty_pos" 0
} >"$archive"
cp "$archive" "$work/parts/original.pak"

# What the build must write: directory at 12, data behind it in directory
# order, with no gap.
data_pos=$((12 + 3 * 64))
{
  printf 'PACK'
  le32 12
  le32 $((3 * 64))
  record maps/start.bsp "$data_pos" "$start_len"
  record readme.txt $((data_pos + start_len)) "$readme_len"
  record empty.dat $((data_pos + start_len + readme_len)) 0
  cat "$work/parts/start.bsp" "$work/parts/readme.txt"
} >"$work/parts/expected.pak"

# ---------------------------------------------------------------------------
# Helpers for the screen.

# Whether the 6 x 10 counter cell at client x $1 shows the glyph bitmap $2.
client_cell_shows() { client_region_is 6 10 "$1" 337 "$2" 0 0; }
# The work screen of an archive of three files: the counter shows 3, the
# path box (7..299 x 28..48; its left margin, which text never covers) and
# the list (7..299 x 74..337) are drawn.
work_screen_shown() {
  take_screenshot &&
    client_cell_shows 246 "$art/c3.bmp" &&
    client_pixel_white 9 31 && client_pixel_white 9 44 &&
    client_pixel_white 150 300 && client_pixel_white 296 200
}

# Waits for a progress window to come, to be drawn, and to go. Its window
# properties are read first: a tool window kept over the main window,
# without an icon of its own. A window that is gone before they could be
# read (a busy machine) is counted as unread.
progress_windows_read=0
wait_for_progress_window() {
  local what=$1 props owner reader
  await_progress_window "$what"
  # Read at once, beside the check of its line, so as not to hold that up.
  xprop -id "$progress_window" WM_TRANSIENT_FOR _NET_WM_WINDOW_TYPE _NET_WM_ICON \
    >"$work/props.txt" 2>/dev/null &
  reader=$!
  watch_progress_window "$what"
  if wait "$reader"; then
    props=$(cat "$work/props.txt")
    progress_windows_read=$((progress_windows_read + 1))
    owner=$(grep '^WM_TRANSIENT_FOR' <<<"$props" | grep -o '0x[0-9a-fA-F]*' || true)
    [[ -n "$owner" ]] && (( owner == main_window )) ||
      fail "the progress window of the $what is not kept over the main window (WM_TRANSIENT_FOR ${owner:-none})"
    grep -q _NET_WM_WINDOW_TYPE_UTILITY <<<"$props" ||
      fail "the progress window of the $what is not a tool window"
    ! grep -q '^_NET_WM_ICON(' <<<"$props" || fail "the progress window of the $what shows an icon"
    echo "progress window $progress_window: a tool window over the main window, without an icon"
  else
    echo "progress window $progress_window was gone before its properties could be read"
  fi
}

# ---------------------------------------------------------------------------
# The display and the program.

step "starting Xvfb"
start_xvfb
unset QT_QPA_PLATFORM
# The toolkit keeps the file dialog's settings under the home folder.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/home/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

step "starting $program"
cd "$work/run"
"$program" >"$work/program.log" 2>&1 &
program_pid=$!

wait_until 30 "no window titled \"$title\" appeared" find_main_window
eval "$(xdotool getwindowgeometry --shell "$main_window")"
menu_bar=$((HEIGHT - 360))
client_x=$X
client_y=$((Y + menu_bar))
echo "main window $main_window at $X,$Y, ${WIDTH}x${HEIGHT}"
(( WIDTH == 480 && menu_bar > 0 )) || fail "the main window is ${WIDTH}x${HEIGHT}, expected 480 wide with a menu bar over 360"

# ---------------------------------------------------------------------------
step "menu Fichier > Ouvrir un PAK"
xdotool windowfocus --sync "$main_window"
xdotool key alt+f
xdotool key o
wait_until 20 "the dialog \"Ouvrir un fichier PAK\" did not appear" find_open_dialog

step "typing the archive's path into the open dialog"
xdotool windowfocus --sync "$open_dialog"
xdotool type --delay 5 "$archive"
xdotool key Return
wait_until 20 "the open dialog did not close" open_dialog_gone

step "checking the work screen: path box, list, and the counter showing 3"
wait_until 20 "the work screen of a three-file archive is not shown" work_screen_shown

# ---------------------------------------------------------------------------
step "pressing \"Extraire tous les fichiers\""
click_client 392 232
wait_until 20 "the extract-to dialog did not appear" some_other_titled_window
extract_dialog=$(other_titled_windows | head -n1)
eval "$(xdotool getwindowgeometry --shell "$extract_dialog")"
echo "extract-to dialog $extract_dialog at $X,$Y, ${WIDTH}x${HEIGHT}"
# Its controls in dialog units of the 126 x 55 template: the folder line at
# 12,15 (100 x 12), "Valider" at 12,33 (40 x 15).
folder_x=$((X + WIDTH * 62 / 126))
folder_y=$((Y + HEIGHT * 21 / 55))
valider_x=$((X + WIDTH * 32 / 126))
valider_y=$((Y + HEIGHT * 81 / 110))

step "typing the output folder (without a final /) and pressing \"Valider\""
out="$work/data/out"
mkdir "$out"
xdotool windowfocus --sync "$extract_dialog"
xdotool mousemove "$folder_x" "$folder_y" click 1
xdotool key ctrl+a
xdotool type --delay 5 "$out"
xdotool mousemove "$valider_x" "$valider_y" click 1
wait_until 20 "the extract-to dialog did not close" window_gone "$extract_dialog"
wait_for_progress_window "extraction"

step "checking the extracted files"
for name in start.bsp readme.txt empty.dat; do
  [[ -f "$out/$name" ]] || fail "$out/$name was not written"
  cmp "$work/parts/$name" "$out/$name" || fail "$out/$name differs from the archive's bytes"
done
[[ "$(listing "$out")" == "empty.dat readme.txt start.bsp " ]] ||
  fail "the output folder holds other files: $(listing "$out")"
echo "three files extracted flat, byte for byte"

# ---------------------------------------------------------------------------
step "typing a new name into the path box and pressing \"Créer le fichier PAK\""
copy="$work/data/copy.pak"
xdotool windowfocus --sync "$main_window"
click_client 153 38
xdotool key ctrl+a
xdotool type --delay 5 "$copy"
click_client 392 40
wait_for_progress_window "build"

step "checking the built archive"
[[ -f "$copy" ]] || fail "$copy was not written"
cmp "$work/parts/expected.pak" "$copy" || fail "$copy is not the expected layout"
cmp "$work/parts/original.pak" "$archive" || fail "the opened archive was changed"
echo "copy.pak: header, directory at 12, data behind it, byte for byte"
(( progress_lines_seen > 0 )) || fail "neither progress window was seen showing its line"
(( progress_windows_read > 0 )) ||
  fail "both progress windows were gone before their properties could be read"

# ---------------------------------------------------------------------------
step "menu Fichier > Fermer le PAK, then opening an archive with a 200-character name"
xdotool windowfocus --sync "$main_window"
xdotool key alt+f
xdotool key f
splash_shown() { take_screenshot && ! client_pixel_white 150 30 && ! client_pixel_white 150 300; }
wait_until 20 "the work screen did not go after Fermer le PAK" splash_shown
long_name=""
while (( ${#long_name} < 196 )); do long_name+="une_archive_au_nom_interminable_"; done
long_name="${long_name:0:196}.pak"
cp "$work/parts/original.pak" "$work/data/$long_name"
xdotool key alt+f
xdotool key o
wait_until 20 "the dialog \"Ouvrir un fichier PAK\" did not appear" find_open_dialog
xdotool windowfocus --sync "$open_dialog"
xdotool type --delay 2 "$work/data/$long_name"
xdotool key Return
wait_until 20 "the open dialog did not close" open_dialog_gone
wait_until 20 "the work screen of the long-named archive is not shown" work_screen_shown

step "Fermer le PAK: the close confirmation shows the whole title on the screen"
xdotool windowfocus --sync "$main_window"
xdotool key alt+f
xdotool key f
wait_until 20 "no close confirmation appeared" some_other_titled_window
box=$(other_titled_windows | head -n1)
sleep 0.3  # laid out and drawn
eval "$(xdotool getwindowgeometry --shell "$box")"
echo "close confirmation $box at $X,$Y, ${WIDTH}x${HEIGHT}"
(( X >= 0 && Y >= 0 && X + WIDTH <= 1024 && Y + HEIGHT <= 768 )) ||
  fail "the close confirmation lies partly off the 1024x768 screen"
take_screenshot
convert "$work/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$work/box.png"
[[ -n "${LUNDROVE_SCREENSHOTS:-}" ]] && cp "$work/screen.png" "$LUNDROVE_SCREENSHOTS/long_title_box.png"
# Grown to the screen's width, a box cuts a long word at its edge.
(( WIDTH < 1024 )) || fail "the close confirmation grew to the screen's width (${WIDTH} pixels)"
# The lines of dark text above the button row (the icon, in the left
# quarter, is left out): the question and the title wrapped over several.
convert "$work/box.png" -crop "$((WIDTH * 3 / 4))x$((HEIGHT - 45))+$((WIDTH / 4))+0" +repage txt:- |
  awk -F'[ ,:]+' 'NR > 1 && /#[0-3][0-9A-F][0-3][0-9A-F][0-3][0-9A-F]/ { print $1, $2 }' >"$work/ink.txt"
# The height of the text block, first ink row to last.
text_height=$(awk 'NR == 1 { lo = $2; hi = $2 } { if ($2 < lo) lo = $2; if ($2 > hi) hi = $2 }
  END { print (NR ? hi - lo + 1 : 0) }' "$work/ink.txt")
rightmost=$(awk 'BEGIN { m = -1 } $1 > m { m = $1 } END { print m }' "$work/ink.txt")
echo "text block $text_height pixels high, rightmost ink at column $((rightmost + WIDTH / 4)) of $WIDTH"
# The question and a 200-character title take at least three lines of the
# 8-point font (13 pixels each) in a box narrower than the screen.
(( text_height >= 3 * 13 - 3 )) || fail "the long title was not wrapped (text $text_height pixels high)"
(( rightmost + WIDTH / 4 < WIDTH - 6 )) || fail "the text runs into the box's right edge"
xdotool windowfocus --sync "$box"
xdotool key Return
wait_until 20 "the close confirmation did not close" window_gone "$box"
wait_until 20 "the work screen did not go after the confirmation" splash_shown

# ---------------------------------------------------------------------------
step "menu Fichier > Quitter"
xdotool windowfocus --sync "$main_window"
xdotool key alt+f
xdotool key q
wait_for_end Quitter
[[ "$(listing "$work/data")" == "copy.pak game.pak out $long_name " ]] ||
  fail "files left beside the archives: $(listing "$work/data")"
echo "PASS: opened, extracted, built under a new name and quit with status 0"
