# Shared by the real-display checks, sourced after `set -euo pipefail`:
# the tools they need, a scratch folder cleaned up at exit, the bytes of an
# archive written with printf, an X server of their own, the program's
# windows found by their title, and a failure that shows what was on the
# screen. A script sets title_pattern before it looks for windows, and
# program_pid and main_window as it learns them; it may define
# smoke_before_display_goes, run at exit before the X server is stopped.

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
# The display and the windows.

# Starts an X server of its own (a free display number, chosen by the
# server) at the size of a small screen, and exports DISPLAY. A server no
# client can reach is replaced by another: when another check's server on
# the same number is ending just as this one starts, the ending one can
# remove the socket this one has just made (seen with several checks at
# once on a loaded machine).
start_xvfb() {
  local attempt
  for attempt in 1 2 3; do
    start_one_xvfb
    if display_answers_within 10; then
      return 0
    fi
    echo "display $DISPLAY does not answer (try $attempt); starting another server"
    kill "${smoke_pids[-1]}" 2>/dev/null || true
  done
  fail "no client could reach the X server: $(cat "$work/xvfb.log")"
}

start_one_xvfb() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  smoke_pids+=($!)
  exec 3>&-
  local deadline=$((SECONDS + 20))
  until [[ -s "$work/display" ]]; do
    ((SECONDS < deadline)) || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    sleep 0.05
  done
  DISPLAY=":$(head -n1 "$work/display")"
  export DISPLAY
  echo "display $DISPLAY"
}

# display_answers_within SECONDS: whether a client connects to DISPLAY.
display_answers_within() {
  local deadline=$((SECONDS + $1))
  until xdotool getdisplaygeometry >/dev/null 2>&1; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# wait_until SECONDS MESSAGE COMMAND...: polls the command until it succeeds;
# fails with the message when the time is up or the program has ended.
wait_until() {
  local seconds=$1 message=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    if [[ -n "$program_pid" ]] && ! kill -0 "$program_pid" 2>/dev/null; then
      fail "the program ended early ($message)"
    fi
    ((SECONDS < deadline)) || fail "$message (waited ${seconds} s)"
    sleep 0.05
  done
}

# Visible top-level windows with the program's title, one id a line.
titled_windows() { xdotool search --onlyvisible --name "$title_pattern" 2>/dev/null || true; }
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
  open_dialog=$(xdotool search --onlyvisible --name '^Ouvrir un fichier PAK$' 2>/dev/null | head -n1 || true)
  [[ -n "$open_dialog" ]]
}
open_dialog_gone() { ! xdotool search --onlyvisible --name '^Ouvrir un fichier PAK$' >/dev/null 2>&1; }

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
  local deadline=$((SECONDS + 20))
  until program_ended; do
    ((SECONDS < deadline)) || fail "the program did not end within 20 s of $1"
    sleep 0.05
  done
  program_pid=""
  ((status == 0)) || fail "the program ended with status $status"
}
