#!/usr/bin/env bash
# Drives lundrove.exe under Wine in a real X server (Xvfb, no window
# manager) the way a person would, with xdotool: open an archive through the
# menu and the system's file dialog, extract all its files through the
# extract-to dialog, build it under a new name typed into the path box,
# answer the clear confirmation, and quit through the close confirmation;
# then start it again with the built archive on its command line and quit
# with the menu key Ctrl+Q. Before all that, --help, --version and an unknown
# option are answered on the terminal.
# The Wine prefix is English, not French: the boxes must still say "Oui" and
# "Non". The archive lies in a folder with accents and holds a name with
# accents, so paths go through Windows-1252 and UTF-16 on their way.
# Files on disk are compared byte for byte; the work screen's pictures and
# counter digits are compared pixel for pixel with the bitmaps.
#   wine_end_to_end.sh <lundrove.exe> <win32_probe.exe> <folder of the bitmaps>
# With LUNDROVE_SCREENSHOTS set to a folder, the screenshots of the work
# screen and of the last progress window are left there.
# Exit 77 (skipped) only when Wine, Xvfb or xdotool is not installed.
set -euo pipefail

program=$(realpath "$1")
probe_exe=$(realpath "$2")
art=$(realpath "$3")

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
skip_without wine wineboot wineserver Xvfb xdotool
need import compare convert cmp

export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko: nothing here needs them, and their installers would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="
# An English system: nothing French comes from Wine itself.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
smoke_before_display_goes() { wineserver -k 2>/dev/null || true; }

# ---------------------------------------------------------------------------
# Fixture bytes, written with printf only. Lengths count bytes.

data="$work/donn$(printf '\xc3\xa9')es"  # "données", UTF-8 on disk
mkdir "$work/parts" "$data" "$work/prefix"
every_byte_thrice >"$work/parts/start.bsp"
printf 'Bonjour \xe9t\xe9\n' >"$work/parts/ete.txt"  # Windows-1252 text
: >"$work/parts/empty.dat"
start_len=$(size "$work/parts/start.bsp")
ete_len=$(size "$work/parts/ete.txt")
ete_name='docs/\xe9t\xe9.txt'        # in the archive: Windows-1252
ete_file="$(printf '\xc3\xa9t\xc3\xa9').txt"  # on disk: UTF-8

# Data first, in another order than the directory; the directory last.
ete_pos=12
start_pos=$((ete_pos + ete_len))
empty_pos=$((start_pos + start_len))
archive="$data/game.pak"
{
  printf 'PACK'
  le32 "$empty_pos"
  le32 $((3 * 64))
  cat "$work/parts/ete.txt" "$work/parts/start.bsp"
  record maps/start.bsp "$start_pos" "$start_len"
  record "$ete_name" "$ete_pos" "$ete_len"
  record empty.dat "$empty_pos" 0
} >"$archive"
cp "$archive" "$work/parts/original.pak"

# What the build writes: directory at 12, data behind it in directory order.
data_pos=$((12 + 3 * 64))
{
  printf 'PACK'
  le32 12
  le32 $((3 * 64))
  record maps/start.bsp "$data_pos" "$start_len"
  record "$ete_name" $((data_pos + start_len)) "$ete_len"
  record empty.dat $((data_pos + start_len + ete_len)) 0
  cat "$work/parts/start.bsp" "$work/parts/ete.txt"
} >"$work/parts/expected.pak"

# ---------------------------------------------------------------------------
# Helpers for the screen.

# Asks the probe, inside the same Wine session, where windows and controls are.
probe() { timeout 20 wine "$probe_exe" "$@" 2>/dev/null | tr -d '\r'; }
probe_ok() { [[ -n "$(probe "$@")" ]]; }

dialog_with() { probe_ok item "$1"; }
no_dialog_with() { ! probe_ok item "$1"; }

click_at() { xdotool mousemove "$1" "$2" click 1; }
# Clicks control $1 of the visible dialog that has it.
click_item() {
  local at
  at=$(probe item "$1")
  [[ -n "$at" ]] || fail "no dialog has a control $1"
  # shellcheck disable=SC2086
  click_at $at
}

# The work screen of the three-file archive: the three captions of the
# background where no control covers them, three blank counter cells showing
# the background, C3 in the units cell, a white path box and list.
work_screen_shown() {
  take_screenshot &&
    client_region_is 60 10 8 11 "$art/intro2.bmp" 8 11 &&
    client_region_is 90 10 8 55 "$art/intro2.bmp" 8 55 &&
    client_region_is 205 10 8 337 "$art/intro2.bmp" 8 337 &&
    client_region_is 22 10 222 337 "$art/intro2.bmp" 222 337 &&
    client_region_is 6 10 246 337 "$art/c3.bmp" 0 0 &&
    client_pixel_white 150 30 && client_pixel_white 296 38 &&
    client_pixel_white 150 300 && client_pixel_white 296 200
}

# Waits for a progress window to come, to be drawn, and to go. The other
# titled windows are gone by then.
wait_for_progress_window() {
  await_progress_window "$1"
  echo "progress window $progress_window: $(xdotool getwindowgeometry "$progress_window" | tail -n1 | xargs)"
  watch_progress_window "$1"
}

# Reads the texts of the box's Yes and No buttons (IDYES 6, IDNO 7).
check_box_buttons() {
  local yes no
  yes=$(probe text 6)
  no=$(probe text 7)
  [[ "$yes" == "&Oui" && "$no" == "&Non" ]] ||
    fail "the box's buttons read \"$yes\" and \"$no\", not \"&Oui\" and \"&Non\""
  echo "box buttons: $yes / $no"
}

# ---------------------------------------------------------------------------
# The display, the Wine prefix and the program.

step "starting Xvfb"
start_xvfb

step "making an English Wine prefix"
start=$SECONDS
timeout 120 wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot failed: $(tail -5 "$work/wineboot.log")"
# With no window manager on the display, Wine draws the frames itself, as
# Windows does (and does not wait for a manager that never answers).
timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$work/wineboot.log" 2>&1 ||
  fail "the prefix's settings could not be written"
timeout 60 wineserver -w || true
echo "prefix ready in $((SECONDS - start)) s"

step "--help, --version and an unknown option: answered on the terminal, no window"
for entry in "--help|0|Usage : lundrove" "--version|0|lundrove 1.0" "-x|2|option inconnue"; do
  IFS='|' read -r word want_status want_text <<<"$entry"
  got=0
  timeout 60 wine "$program" "$word" >"$work/words.out" 2>"$work/words.err" </dev/null || got=$?
  ((got == want_status)) || fail "$word ended with status $got, not $want_status"
  grep -qF -- "$want_text" "$work/words.out" "$work/words.err" || fail "$word printed nothing expected"
done
[[ -z "$(titled_windows)" ]] || fail "an option opened a window"

step "starting $program in the folder of the archive"
cd "$data"
wine "$program" >"$work/program.log" 2>&1 &
program_pid=$!

# Found once Wine has laid out its client area, where the probe sees it.
main_window_ready() { find_main_window && probe_ok client LUNDROVE; }
wait_until 60 "no window titled \"Lundrove Version 1.0\" appeared" main_window_ready
origin=$(probe client LUNDROVE)
client_x=${origin% *}
client_y=${origin#* }
# The frame of the progress window, a captioned tool window, as the system
# draws it.
frame=$(probe frame tool)
progress_frame_x=${frame% *}
progress_frame_y=${frame#* }
eval "$(xdotool getwindowgeometry --shell "$main_window")"
echo "main window $main_window at $X,$Y, ${WIDTH}x${HEIGHT}; client area at $client_x,$client_y"
(( WIDTH == 486 && HEIGHT == 400 )) || fail "the main window is ${WIDTH}x${HEIGHT}, not 486x400"

# ---------------------------------------------------------------------------
step "menu Fichier > Ouvrir un PAK, and the archive's name typed into the system's dialog"
xdotool windowfocus --sync "$main_window"
xdotool key alt+f
xdotool key o
wait_until 20 "the dialog \"Ouvrir un fichier PAK\" did not appear" find_open_dialog
xdotool windowfocus --sync "$open_dialog"
# Relative to the folder it opens in: the program's, whose name has an accent.
xdotool type --delay 5 "game.pak"
xdotool key Return
wait_until 20 "the open dialog did not close" open_dialog_gone

step "checking the work screen: captions, blank cells, C3, path box and list"
wait_until 20 "the work screen of a three-file archive is not shown as expected" work_screen_shown
keep_screenshot() {
  if [[ -n "${LUNDROVE_SCREENSHOTS:-}" ]]; then
    mkdir -p "$LUNDROVE_SCREENSHOTS" && cp "$work/$1" "$LUNDROVE_SCREENSHOTS/$2"
  fi
}
keep_screenshot screen.png work_screen.png

# ---------------------------------------------------------------------------
step "pressing \"Extraire tous les fichiers\", typing a folder and pressing \"Valider\""
click_client 392 232
wait_until 20 "the extract-to dialog did not appear" dialog_with 404
[[ "$(probe text 404)" == 'C:\' ]] || fail "the extract-to dialog starts with \"$(probe text 404)\", not C:\\"
out="$data/out"
mkdir "$out"
click_item 404
xdotool key End shift+Home
xdotool type --delay 5 "out"  # relative: the current folder is the archive's
click_item 402
wait_until 20 "the extract-to dialog did not close" no_dialog_with 404
wait_for_progress_window "extraction"

step "checking the extracted files"
for name in start.bsp empty.dat; do
  [[ -f "$out/$name" ]] || fail "$out/$name was not written"
  cmp "$work/parts/$name" "$out/$name" || fail "$out/$name differs from the archive's bytes"
done
[[ -f "$out/$ete_file" ]] || fail "the file named with accents was not written as $ete_file: $(listing "$out")"
cmp "$work/parts/ete.txt" "$out/$ete_file" || fail "$ete_file differs from the archive's bytes"
[[ "$(listing "$out")" == "empty.dat start.bsp $ete_file " ]] ||
  fail "the output folder holds other files: $(listing "$out")"
echo "three files extracted flat, byte for byte, the accented name intact"

# ---------------------------------------------------------------------------
step "changing the name in the path box and pressing \"Créer le fichier PAK\""
copy="$data/copie.pak"
xdotool windowfocus --sync "$main_window"
click_client 153 38
# The path box holds the path the program got from the dialog, accents and
# all; only its last part is retyped.
xdotool key End
for _ in $(seq 8); do xdotool key BackSpace; done
xdotool type --delay 5 "copie.pak"
click_client 392 40
wait_for_progress_window "build"

step "checking the built archive"
[[ -f "$copy" ]] || fail "$copy was not written: $(listing "$data")"
cmp "$work/parts/expected.pak" "$copy" || fail "$copy is not the expected layout"
cmp "$work/parts/original.pak" "$archive" || fail "the opened archive was changed"
(( progress_lines_seen > 0 )) || fail "neither progress window was seen showing its line"
keep_screenshot progress.png progress_window.png
echo "copie.pak: header, directory at 12, data behind it, byte for byte"

# ---------------------------------------------------------------------------
step "pressing \"Effacer tous les fichiers\" and answering Non"
click_client 392 168
wait_until 20 "the clear confirmation did not appear" dialog_with 7
check_box_buttons
click_item 7
wait_until 20 "the clear confirmation did not close" no_dialog_with 7

step "menu Fichier > Quitter, answering Oui to the close confirmation"
xdotool windowfocus --sync "$main_window"
xdotool key alt+f
xdotool key q
wait_until 20 "the close confirmation did not appear" dialog_with 6
check_box_buttons
click_item 6
wait_for_end Quitter
[[ "$(listing "$data")" == "copie.pak game.pak out " ]] ||
  fail "files left beside the archives: $(listing "$data")"
echo "opened, extracted, built under a new name and quit with status 0"

# ---------------------------------------------------------------------------
step "starting it again with the built archive's name on its command line"
wine "$program" copie.pak >"$work/program.log" 2>&1 &
program_pid=$!
wait_until 60 "no window titled \"Lundrove Version 1.0\" appeared" main_window_ready
wait_until 20 "the archive named on the command line is not shown" work_screen_shown
[[ "$(probe client LUNDROVE)" == "$client_x $client_y" ]] || fail "the main window moved"

step "Ctrl+Q, answering Oui to the close confirmation"
xdotool windowfocus --sync "$main_window"
xdotool key ctrl+q
wait_until 20 "Ctrl+Q brought no close confirmation" dialog_with 6
check_box_buttons
click_item 6
wait_for_end Ctrl+Q
echo "PASS: opened, extracted, built under a new name, opened from the command line and quit, under Wine"
