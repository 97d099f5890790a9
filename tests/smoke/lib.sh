# Shared by the real-display checks, sourced after `set -euo pipefail`:
# the tools they need, a scratch folder cleaned up at exit, the bytes of an
# archive written with printf, an X server of their own (started again when
# no client reaches it), the windows found by their name, the one way to
# wait for something, pictures of the screen, the progress window, and a
# failure that shows what was on the screen. A script sets title_pattern
# before it looks for windows, program_pid and main_window as it learns
# them, and client_x, client_y once it knows where the main window's client
# area lies; it may define smoke_before_display_goes, run at exit before the
# X server is stopped.

title_pattern='^Lundrove Version 1\.0$'
program_pid=""
main_window=""
# Processes stopped at exit besides the program: the X server, helpers.
smoke_pids=()
keep_work=0
work=$(mktemp -d)

smoke_cleanup() {
  if [[ -n "$program_pid" ]]; then kill "$program_pid" 2>/dev/null || true; fi
  if declare -F smoke_before_display_goes >/dev/null; then smoke_before_display_goes; fi
  local pid
  for pid in "${smoke_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  ((keep_work)) || rm -rf "$work"
}
trap smoke_cleanup EXIT

# skip_without TOOL...: ends the check as skipped (77) when a tool is missing.
skip_without() {
  local tool
  for tool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIPPED: $tool is not installed (scripts/bootstrap installs it)"
      exit 77
    fi
  done
}
# need TOOL...: fails when a tool the check cannot do without is missing.
need() {
  local tool
  for tool; do
    command -v "$tool" >/dev/null 2>&1 ||
      { echo "FAIL: $tool is missing (scripts/bootstrap installs it)"; exit 1; }
  done
}

step() { echo "-- $*"; }
# Fails with the message, keeping the scratch folder, a picture of the
# screen and the program's output for whoever looks into it.
fail() {
  echo "FAIL: $*"
  keep_work=1
  if [[ -n "${DISPLAY:-}" ]] && import -window root "$work/failure.png" 2>/dev/null; then
    echo "screenshot of the screen: $work/failure.png"
  fi
  if [[ -s "$work/program.log" ]]; then
    echo "program output:"
    sed 's/^/  /' "$work/program.log"
  fi
  echo "scratch folder kept: $work"
  exit 1
}

# ---------------------------------------------------------------------------
# Archive bytes, written with printf only.

# Four bytes of a little-endian int32.
le32() {
  local v=$1
  printf '%b' "\\x$(printf %02x $((v & 255)))\\x$(printf %02x $(((v >> 8) & 255)))"
  printf '%b' "\\x$(printf %02x $(((v >> 16) & 255)))\\x$(printf %02x $(((v >> 24) & 255)))"
}
# A 64-byte directory record: the name (printf escapes allowed, so that
# Windows-1252 bytes can be written) NUL-padded to 56 bytes, filePos, fileLen.
record() {
  local name=$1 pos=$2 len=$3
  local bytes
  bytes=$(LC_ALL=C printf '%b' "$name" | LC_ALL=C wc -c)
  printf '%b' "$name"
  head -c $((56 - bytes)) /dev/zero
  le32 "$pos"
  le32 "$len"
}
# Every byte value three times, then a tail: binary data with NUL, CR, LF
# and 0x1A in it.
every_byte_thrice() {
  local every_byte="" value
  for value in $(seq 0 255); do every_byte+="\\x$(printf %02x "$value")"; done
  printf '%b%b%b' "$every_byte" "$every_byte" "$every_byte"
  printf 'end'
}
size() { stat -c %s "$1"; }
# The names in a folder, sorted bytewise, on one line.
listing() { find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort | tr '\n' ' '; }

# ---------------------------------------------------------------------------
# Waiting.

# within SECONDS COMMAND...: polls the command until it succeeds (status 0)
# or the time is up (status 1). Every wait below goes through it.
within() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# wait_until SECONDS MESSAGE COMMAND...: polls the command until it succeeds;
# fails with the message when the time is up or the program has ended.
wait_until() {
  local seconds=$1 message=$2
  shift 2
  within "$seconds" while_program_runs "$message" "$@" || fail "$message (waited ${seconds} s)"
}

# while_program_runs MESSAGE COMMAND...: the command's status; fails with the
# message when the command fails and the program has ended.
while_program_runs() {
  local message=$1
  shift
  "$@" && return 0
  if [[ -n "$program_pid" ]] && ! kill -0 "$program_pid" 2>/dev/null; then
    fail "the program ended early ($message)"
  fi
  return 1
}

# ---------------------------------------------------------------------------
# The display.

# start_xvfb [FOLDER]: starts an X server (a free display number, chosen by
# the server) at the size of a small screen, writes its number to
# FOLDER/display and its process to FOLDER/pid, and exports DISPLAY. Without
# a folder the server is the check's own, in the scratch folder, stopped when
# the check ends; with one it runs on in a session of its own until its
# process is stopped (a display several tests share). A server no client can
# reach is replaced by another: when another check's server on the same
# number is ending just as this one starts, the ending one can remove the
# socket this one has just made (seen with several checks at once on a
# loaded machine).
start_xvfb() {
  local folder=${1:-$work} shared=${1:+shared} attempt
  for attempt in 1 2 3; do
    start_one_xvfb "$folder" "$shared"
    if within 10 display_answers; then
      return 0
    fi
    echo "display $DISPLAY does not answer (try $attempt); starting another server"
    kill "$(cat "$folder/pid")" 2>/dev/null || true
  done
  fail "no client could reach the X server: $(cat "$folder/xvfb.log")"
}

start_one_xvfb() {
  local folder=$1 shared=$2
  rm -f "$folder/display" "$folder/pid"
  if [[ -n "$shared" ]]; then
    setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp \
      3>"$folder/display" </dev/null >"$folder/xvfb.log" 2>&1 &
  else
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp \
      3>"$folder/display" >"$folder/xvfb.log" 2>&1 &
    smoke_pids+=($!)
  fi
  echo $! >"$folder/pid"
  within 20 test -s "$folder/display" || fail "Xvfb did not start: $(cat "$folder/xvfb.log")"
  DISPLAY=":$(head -n1 "$folder/display")"
  export DISPLAY
  echo "display $DISPLAY"
}

# Whether a client connects to DISPLAY.
display_answers() { xdotool getdisplaygeometry >/dev/null 2>&1; }

# ---------------------------------------------------------------------------
# The windows.

# windows_named PATTERN: the visible top-level windows whose name matches
# the extended regular expression, one id a line.
windows_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }

# Visible top-level windows with the program's title, one id a line.
titled_windows() { windows_named "$title_pattern"; }
# The titled windows other than the main window.
other_titled_windows() { titled_windows | grep -vx "$main_window" || true; }
no_other_titled_window() { [[ -z "$(other_titled_windows)" ]]; }
some_other_titled_window() { [[ -n "$(other_titled_windows)" ]]; }
titled_window_count() { titled_windows | wc -l; }
# Reads the whole list: a grep that stops at its first match would cut the
# writer off and fail the pipeline.
window_gone() { ! titled_windows | grep -x "$1" >/dev/null; }
# Sets main_window to the first titled window, if there is one.
find_main_window() {
  main_window=$(titled_windows | head -n1)
  [[ -n "$main_window" ]]
}

# The system's file dialog for opening an archive: sets open_dialog.
open_dialog=""
find_open_dialog() {
  open_dialog=$(windows_named '^Ouvrir un fichier PAK$' | head -n1)
  [[ -n "$open_dialog" ]]
}
open_dialog_gone() { [[ -z "$(windows_named '^Ouvrir un fichier PAK$')" ]]; }

# Whether the program has ended; sets status to its exit status.
status=""
program_ended() {
  if kill -0 "$program_pid" 2>/dev/null; then
    return 1
  fi
  status=0
  wait "$program_pid" || status=$?
}
# wait_for_end WHAT: waits up to 20 s for the program to end after WHAT and
# fails unless it ended with status 0.
wait_for_end() {
  within 20 program_ended || fail "the program did not end within 20 s of $1"
  program_pid=""
  ((status == 0)) || fail "the program ended with status $status"
}

# ---------------------------------------------------------------------------
# The main window's client area, seen on the screen.

# Where the client area lies on the screen.
client_x=0
client_y=0

# Clicks at a point of the client area.
click_client() { xdotool mousemove $((client_x + $1)) $((client_y + $2)) click 1; }
# A picture of the whole screen, for the checks below.
take_screenshot() { import -window root "$work/screen.png" 2>/dev/null; }
# Whether the client pixel $1,$2 of the last screenshot is white.
client_pixel_white() {
  convert "$work/screen.png" -crop "1x1+$((client_x + $1))+$((client_y + $2))" txt:- |
    grep -qi '#FFFFFF'
}
# Whether the client region $1 x $2 at $3,$4 of the screenshot is, pixel
# for pixel, the same region of the bitmap $5 (at $6,$7 in it).
client_region_is() {
  local w=$1 h=$2 x=$3 y=$4 bitmap=$5 bx=$6 by=$7
  convert "$work/screen.png" -crop "${w}x${h}+$((client_x + x))+$((client_y + y))" +repage \
    "$work/shown.png" || return 1
  convert "$bitmap" -crop "${w}x${h}+${bx}+${by}" +repage "$work/wanted.png" || return 1
  [[ "$(compare -metric AE "$work/shown.png" "$work/wanted.png" null: 2>&1 || true)" == "0" ]]
}

# ---------------------------------------------------------------------------
# The progress window.

# Where its client area lies inside the window (0, 0 where the window has no
# frame of its own drawn).
progress_frame_x=0
progress_frame_y=0

# Whether the progress window $1 shows its line: the label (40, 15, 254 x 13
# in its client area) holds dark text on the face colour, and nothing white
# of what stood on the screen before it was drawn.
progress_line_drawn() {
  import -window "$1" "$work/progress.png" 2>/dev/null || return 1
  convert "$work/progress.png" -crop "254x13+$((progress_frame_x + 40))+$((progress_frame_y + 15))" \
    +repage txt:- >"$work/label.txt" 2>/dev/null || return 1
  ! grep -qi '#FFFFFF' "$work/label.txt" &&
    grep -qE '#[0-3][0-9A-F][0-3][0-9A-F][0-3][0-9A-F]' "$work/label.txt"
}

# The progress window found last, and how many were seen with their line
# drawn. A window gone before a picture of it showed its line is counted as
# unseen (a busy machine): a check asks that at least one be seen drawn.
progress_window=""
progress_lines_seen=0

# await_progress_window WHAT: waits for a progress window (any titled window
# besides the main window) to come; sets progress_window.
await_progress_window() {
  wait_until 20 "no progress window appeared for the $1" some_other_titled_window
  progress_window=$(other_titled_windows | head -n1)
}

# watch_progress_window WHAT: waits, for 30 s at most, until the progress
# window shows its line or goes (it stays at least half a second), then for
# it to go.
watch_progress_window() {
  progress_line_shown=no
  within 30 line_drawn_or_window_gone || true
  if [[ $progress_line_shown == yes ]]; then
    progress_lines_seen=$((progress_lines_seen + 1))
  else
    echo "progress window $progress_window was gone before its line could be seen (a busy machine)"
  fi
  wait_until 30 "the progress window of the $1 did not close" no_other_titled_window
}
progress_line_shown=no
line_drawn_or_window_gone() {
  if progress_line_drawn "$progress_window"; then
    progress_line_shown=yes
    return 0
  fi
  ! some_other_titled_window
}

# wait_for_progress_window WHAT: a progress window comes, is drawn, and goes.
wait_for_progress_window() {
  await_progress_window "$1"
  watch_progress_window "$1"
}
