#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The terminal under abuse. Standard input or output that is no terminal (a pipe full of keys, a
# file) ends VESPRANO and KALIDOR's screen program at once with one line on standard error and
# status 1, having drawn nothing and read no key. A terminal that goes away under the program
# (its window closed) ends it, whether or not the hang-up reaches it as a signal. A terminal shrunk
# to 20 x 5 and grown again while a field is edited or a record is saved loses nothing typed and
# nothing saved. SIGHUP or SIGTERM while a record is saved leaves the record whole or absent, the
# database consistent for the next save, and the terminal as the shell needs it. A save is caught
# in the middle by holding the program just after one of its syncs (strace stops it there) until
# the test has sent the signal or resized the terminal, and letting it go on then.
# Usage: abuse_test.sh PATH_TO_VESPRANO (kalidor beside it)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
e2e_use_program "$1"
kalidor=$(dirname "$e2e_program")/kalidor
[ -x "$kalidor" ] || e2e_fail "no kalidor beside $e2e_program"
keys=$(e2e_temp_dir)/keys
printf '\033[21~y\r' >"$keys"  # F10, y, Enter: what would end the program from its menu

# Each case: the program, how its standard input and output are set up, the line on standard
# error. With its output piped into cat, whatever the program sends shows on the screen; with its
# input a pipe, what it leaves unread reaches wc.
while IFS='|' read -r program start message; do
  case "$program" in
    vesprano) command=("$e2e_program") ;;
    kalidor) command=("$kalidor") ;;
  esac
  # shellcheck disable=SC2016
  case "$start" in
    input-from-pipe) wrapper='set -o pipefail; cat "$1" | { "$0"; s=$?; wc -c >"$1.left"; exit $s; }' ;;
    input-from-file) wrapper='"$0" <"$1"' ;;
    output-to-pipe) wrapper='set -o pipefail; "$0" | cat' ;;
    both-redirected) wrapper='set -o pipefail; "$0" <"$1" | cat' ;;
  esac
  rm -f "$keys.left"
  tmux_start_watched DRIVE_A="$e2e_drives/A" DRIVE_B="$e2e_drives/B" -- \
    bash -c "$wrapper" "${command[@]}" "$keys"
  tmux_expect_screen 10 <<'SCREEN'
1|1|EXITED 1
2|1|MODES icrnl opost isig icanon echo
SCREEN
  [ "$(cat "$e2e_stderr")" = "$message" ] ||
    e2e_fail "$program, $start: standard error: $(cat "$e2e_stderr")"
  if [ -e "$keys.left" ]; then
    [ "$(tr -d ' ' <"$keys.left")" = "$(wc -c <"$keys")" ] ||
      e2e_fail "$program, $start: keys were read from the pipe"
  fi
  tmux_expect_terminal_given_back
  tmux_stop
done <<'CASES'
vesprano|input-from-pipe|vesprano: standard input is not a terminal
vesprano|input-from-file|vesprano: standard input is not a terminal
vesprano|output-to-pipe|vesprano: standard output is not a terminal
vesprano|both-redirected|vesprano: standard input is not a terminal
kalidor|input-from-pipe|kalidor: standard input is not a terminal
kalidor|output-to-pipe|kalidor: standard output is not a terminal
CASES

# The window closed under the menu: the program ends at once (it does not wait for keys that can
# no longer come, nor spin on a terminal that gives none). Started in a session of its own, it
# gets no hang-up signal and must notice the end of its input instead.
pid_file=$(e2e_temp_dir)/pid
for start in plain own-session; do
  case "$start" in
    plain) command=("$e2e_program") ;;
    own-session) command=(setsid "$e2e_program") ;;  # not a group leader: setsid does not fork
  esac
  rm -f "$pid_file"
  # shellcheck disable=SC2016
  tmux_start DRIVE_A="$e2e_drives/A" DRIVE_B="$e2e_drives/B" HANDOFF_DATABASE_NAME=TEST \
    HANDOFF_OPERATION_MODE=1 -- bash -c 'echo $$ >"$0"; exec "$@"' "$pid_file" "${command[@]}"
  tmux_wait_for '^ {9}WHICH ONE\?$' 10
  pid=$(cat "$pid_file")
  [ "$(cat "/proc/$pid/comm")" = "$(basename "$e2e_program")" ] || e2e_fail "$start: no program"
  e2e_tmux kill-server
  e2e_poll 5 e2e_process_gone "$pid" || e2e_fail "$start: the program outlived its terminal"
done

title() { tmux_wait_for "^ {24}VESPRANO $1 RECORD # $2\$"; }
prompt() { tmux_wait_for "^ {9}$1"; }
notice='^Please enlarge the$'
export DRIVE_A="$e2e_drives/A" DRIVE_B="$e2e_drives/B"

# The records of TEST as KALIDOR exports them, after its consistency check.
expect_records() {
  local count=$1
  shift
  [ "$("$kalidor" check TEST)" = "B:TEST: $count records, consistent" ] ||
    e2e_fail "check of TEST: $("$kalidor" check TEST 2>&1)"
  local expected
  expected=$(printf '%s\r\n' NAME,CITY SMITH,BOSTON JONES,ATLANTA "$@")
  [ "$("$kalidor" export TEST)" = "$expected" ] || e2e_fail "TEST holds $("$kalidor" export TEST)"
}

fresh_database() {
  rm -f B/TEST.*
  make_test_drives "$e2e_drives"
}

# VESPRANO at its menu under strace, which stops it with SIGSTOP as sync number $1 of the run
# returns: the sync is done and the save's next write is not. It stays stopped until the test lets
# it go with SIGCONT (let_go); a signal sent meanwhile takes effect then, before that write. The
# leak checker of a sanitizer build cannot work under strace and would fail the exit.
trace=$(e2e_temp_dir)/trace
start_holding_sync() {
  rm -f "$trace"
  tmux_start_watched DRIVE_A="$DRIVE_A" DRIVE_B="$DRIVE_B" HANDOFF_DATABASE_NAME=TEST \
    HANDOFF_OPERATION_MODE=1 ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" -- \
    strace -o "$trace" -e trace=fsync -e inject=fsync:signal=STOP:when="$1" "$e2e_program"
  tmux_wait_for '^ {9}WHICH ONE\?$' 10
  held_pid=$(pgrep -P "$(tmux_watched_pid)" | head -n 1)
}
# strace has seen the stop take hold, and the program stands still.
held() {
  grep -q '^--- stopped by SIGSTOP ---$' "$trace" 2>/dev/null &&
    [ "$(awk '/^State:/ { print $2 }' "/proc/$held_pid/status")" = t ]
}
wait_until_held() { e2e_poll 10 held || e2e_fail "the save never reached the held sync"; }
let_go() { kill -s CONT "$held_pid"; }

# CARTER of BERN typed into a new record, up to the confirmation.
type_carter() {
  tmux_keys F1
  title ADDING 3
  tmux_text CARTER
  tmux_keys Enter
  tmux_text BERN
  tmux_keys Escape
  prompt 'Are all fields correct\? \(Y/N\)$'
}

# Shrunk while a field is edited: keys typed meanwhile do nothing, and what was typed before
# comes back with the cursor behind it.
tmux_start_at_menu
tmux_keys F1
title ADDING 3
tmux_text CAR
tmux_resize 20 5
tmux_wait_for "$notice"
tmux_text XYZ
tmux_resize 80 25
title ADDING 3
tmux_wait_for '^NAME {9}CAR$'
tmux_expect_cursor 3 17
tmux_text TER
tmux_keys Enter
tmux_text BERN
tmux_keys Escape
prompt 'Are all fields correct\? \(Y/N\)$'
tmux_keys y
title ADDING 4
tmux_keys F10 y
tmux_wait_for '^ {29}MAIN MENU$'
tmux_keys F10 y Enter
tmux_wait_for '^EXITED 0$' 10
tmux_stop
expect_records 3 CARTER,BERN

# Shrunk while a record is saved (held at its first sync): the save goes on, and the next empty
# form comes back when the terminal is large enough again.
fresh_database
start_holding_sync 1
type_carter
tmux_keys y
wait_until_held
tmux_resize 20 5
let_go
tmux_wait_for "$notice" 10
tmux_resize 80 25
title ADDING 4 10
tmux_keys F10 y
tmux_wait_for '^ {29}MAIN MENU$' 10
tmux_keys F10 y Enter
tmux_wait_for '^EXITED 0$' 10
tmux_stop
expect_records 3 CARTER,BERN

# SIGHUP and SIGTERM while a record is saved: held after the sync before the index entry commits
# it (sync 1: the record is absent) or after the sync after (sync 3: it is whole). Let go, the
# program ends at once with the terminal given back. Started again it finds the records there are (the title of
# the next new record tells how many), and the record saved next leaves a consistent database.
while read -r signal sync records; do
  fresh_database
  start_holding_sync "$sync"
  type_carter
  tmux_keys y
  wait_until_held
  kill -s "$signal" "$held_pid"
  let_go
  tmux_wait_for "^EXITED $((128 + $(kill -l "$signal")))\$" 10
  tmux_expect_terminal_given_back
  tmux_stop
  tmux_start_at_menu
  tmux_keys F1
  title ADDING "$((records + 1))"
  tmux_text DAVIS
  tmux_keys Escape
  prompt 'Are all fields correct\? \(Y/N\)$'
  tmux_keys y F10 y
  tmux_wait_for '^ {29}MAIN MENU$'
  tmux_keys F10 y Enter
  tmux_wait_for '^EXITED 0$' 10
  tmux_stop
  if [ "$records" = 3 ]; then
    expect_records 4 CARTER,BERN DAVIS,
  else
    expect_records 3 DAVIS,
  fi
done <<'CASES'
HUP 1 2
TERM 1 2
HUP 3 3
TERM 3 3
CASES
echo "PASS"
