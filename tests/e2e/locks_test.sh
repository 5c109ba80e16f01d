#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Several programs on one database in real terminals: a second VESPRANO shows the in-use screen,
# naming the first and its process, until the first has left and then opens the database with the
# record the first added; Esc there gives up with status 1. KALIDOR's check and export run beside
# VESPRANO; its sort while VESPRANO adds ends with status 3, naming VESPRANO, and leaves the files
# as they were. TORVALK purging keeps writers out of its source: an import is refused with status
# 3, and one with --wait goes on once TORVALK has finished.
# Usage: locks_test.sh PATH_TO_VESPRANO (kalidor and torvalk beside it)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
e2e_use_program "$1"
bin=$(dirname "$e2e_program")
kalidor=$bin/kalidor
torvalk=$bin/torvalk
[ -x "$kalidor" ] && [ -x "$torvalk" ] || e2e_fail "no kalidor or torvalk beside $e2e_program"
export DRIVE_A="$e2e_drives/A" DRIVE_B="$e2e_drives/B"

# Each window is a tmux server of its own: its socket names it.
start_window() {
  tmux_start_watched DRIVE_A="$DRIVE_A" DRIVE_B="$DRIVE_B" HANDOFF_DATABASE_NAME=TEST \
    HANDOFF_OPERATION_MODE=1 -- "$e2e_program"
}
# The in-use screen, the holder named on its second row ($1: "VESPRANO, process 1234").
in_use_screen() {
  tmux_expect_screen 10 <<SCREEN
1|1|Database in use by another program
2|1|Held by $1
3|1|Press any key to try again
SCREEN
  tmux_expect_cursor 4 1
}
# The process of VESPRANO in the window of $e2e_socket: a descendant of the pane's process.
program_pid() {
  local pids pid
  pids=$(tmux_format '#{pane_pid}')
  while [ -n "$pids" ]; do
    for pid in $pids; do
      [ "$(ps -o comm= -p "$pid")" = "$(basename "$e2e_program" | cut -c1-15)" ] && echo "$pid" && return
    done
    pids=$(for pid in $pids; do pgrep -P "$pid"; done)
  done
}
snapshot() { cat "$DRIVE_B/TEST.HDR" "$DRIVE_B/TEST.INX" "$DRIVE_B/TEST.DTA" | od -An -tx1; }

# Two VESPRANO windows on one database.
start_window
tmux_wait_for '^ {29}MAIN MENU$' 10
first=$e2e_socket
first_pid=$(program_pid)
start_window
second=$e2e_socket
in_use_screen "VESPRANO, process $first_pid"

# The readers run beside it.
[ "$("$kalidor" check TEST)" = "B:TEST: 2 records, consistent" ] || e2e_fail "check beside VESPRANO"
"$kalidor" export TEST >"$e2e_drives/beside.csv" || e2e_fail "export beside VESPRANO failed"
[ "$(wc -l <"$e2e_drives/beside.csv")" = 3 ] || e2e_fail "export beside VESPRANO: $(cat "$e2e_drives/beside.csv")"

# KALIDOR's sort while the first adds a record: refused, nothing written.
e2e_socket=$first
tmux_keys F1
tmux_wait_for '^ {24}VESPRANO ADDING RECORD # 3$'
tmux_text ADAMS
before=$(snapshot)
status=0
"$kalidor" sort TEST NAME >"$e2e_drives/out" 2>"$e2e_drives/err" || status=$?
[ "$status" = 3 ] || e2e_fail "the sort ended with status $status"
[ "$(cat "$e2e_drives/err")" = "kalidor: sort: B:TEST is in use by another program (VESPRANO, process $first_pid)" ] ||
  e2e_fail "the sort said: $(cat "$e2e_drives/err")"
[ ! -s "$e2e_drives/out" ] || e2e_fail "the refused sort wrote to standard output"
[ "$(snapshot)" = "$before" ] || e2e_fail "the refused sort changed the database"
tmux_keys Escape
tmux_wait_for '^ {9}Are all fields correct\? \(Y/N\)$'
tmux_keys y
tmux_wait_for '^ {24}VESPRANO ADDING RECORD # 4$'
tmux_keys F10
tmux_wait_for '^ {9}Are you sure you want to quit\? \(Y/N\)$'
tmux_keys y
tmux_wait_for '^ {29}MAIN MENU$'

# A key while the first still holds it: the in-use screen again. Once it has left, the second
# opens the database and shows the first's record.
e2e_socket=$second
tmux_keys x
in_use_screen "VESPRANO, process $first_pid"
e2e_socket=$first
tmux_keys F10 y Enter
tmux_wait_for '^EXITED 0$' 10
e2e_socket=$second
tmux_keys x
tmux_wait_for '^ {29}MAIN MENU$' 10
tmux_keys F4
tmux_wait_for '^ {9}#n,\+,\*,-,\\$'
tmux_keys -
tmux_wait_for '^NAME +ADAMS$'
tmux_keys Enter
tmux_wait_for '^ {29}MAIN MENU$'
tmux_keys F10 y Enter
tmux_wait_for '^EXITED 0$' 10
[ "$("$kalidor" check TEST)" = "B:TEST: 3 records, consistent" ] || e2e_fail "check after both"

# Esc at the in-use screen gives up through the exit path.
start_window
tmux_wait_for '^ {29}MAIN MENU$' 10
first=$e2e_socket
first_pid=$(program_pid)
start_window
in_use_screen "VESPRANO, process $first_pid"
tmux_keys Escape
tmux_wait_for '^EXITED 1$' 10
grep -q 'Database in use by another program' "$e2e_stderr" || e2e_fail "no message on standard error"
e2e_socket=$first
tmux_keys F10 y Enter
tmux_wait_for '^EXITED 0$' 10

# TORVALK purging while KALIDOR imports: the purge keeps writers out of its source from its test
# on.
printf 'NAME,CITY\nBAKER,CAIRO\n' > "$e2e_drives/new.csv"
tmux_start_watched DRIVE_A="$DRIVE_A" DRIVE_B="$DRIVE_B" HANDOFF_DATABASE_NAME=TEST \
  HANDOFF_OPERATION_MODE=2 -- "$torvalk"
tmux_wait_for '^PRESS ANY KEY TO CONTINUE$' 10
tmux_keys x
tmux_wait_for '^WHAT WOULD YOU LIKE TO NAME THE RESULTING FILE\?$'
before=$(snapshot)
status=0
"$kalidor" import TEST "$e2e_drives/new.csv" >/dev/null 2>"$e2e_drives/err" || status=$?
[ "$status" = 3 ] || e2e_fail "the import beside the purge ended with status $status"
"$kalidor" import --wait TEST "$e2e_drives/new.csv" >"$e2e_drives/out" 2>&1 &
importer=$!
sleep 0.3
kill -0 "$importer" 2>/dev/null || e2e_fail "the import with --wait did not wait for the purge"
[ "$(snapshot)" = "$before" ] || e2e_fail "the waiting import changed the database"
tmux_text COPY
tmux_keys Enter
tmux_wait_for '^PRESS ANY KEY WHEN READY$' 10
# The copy holds the three records the purge found, not the one the import waits to add.
[ "$(wc -c < "$DRIVE_A/COPY.DTA")" = $((36 * 5)) ] || e2e_fail "the copy is not of three records"
tmux_keys x
# The hand-back starts VESPRANO, which takes the database before the import or after it.
tmux_wait_for '^ {29}MAIN MENU$|^Database in use by another program$' 10
if e2e_screen_matches '^ {29}MAIN MENU$'; then
  tmux_keys F10 y Enter
  tmux_wait_for '^EXITED 0$' 10
  wait "$importer" || e2e_fail "the waiting import failed: $(cat "$e2e_drives/out")"
else
  wait "$importer" || e2e_fail "the waiting import failed: $(cat "$e2e_drives/out")"
  tmux_keys x
  tmux_wait_for '^ {29}MAIN MENU$' 10
  tmux_keys F10 y Enter
  tmux_wait_for '^EXITED 0$' 10
fi
grep -q '^B:TEST: 1 record added$' "$e2e_drives/out" || e2e_fail "import said: $(cat "$e2e_drives/out")"
[ "$("$kalidor" check TEST)" = "B:TEST: 4 records, consistent" ] || e2e_fail "check after the import"
