#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# KALIDOR's browse in a real terminal, as a user changes what it shows: F2 edits a field and Y
# saves it as VESPRANO's modify mode would (the files compared byte for byte with VESPRANO's own
# save of the same edit), Esc at a question changes nothing, F8 on a deleted record says so; a
# change another program makes shows without a key, and the browse waits without using the CPU;
# Ctrl-C ends KALIDOR with "*Break*", F10 asks "Quit? " as the menu does.
# Usage: browse_edit_test.sh PATH_TO_VESPRANO (kalidor beside it)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
vesprano=$(realpath "$1")
kalidor=$(dirname "$vesprano")/kalidor
[ -x "$kalidor" ] || e2e_fail "no kalidor beside $vesprano"
export LC_ALL=C.UTF-8

drives=$(e2e_temp_dir)/drives
mkdir -p "$drives/A" "$drives/B"
export DRIVE_A="$drives/A" DRIVE_B="$drives/B"
make_people() {
  rm -f "$drives/B"/PEOPLE.*
  "$kalidor" create PEOPLE NAME:20 CITY:15 AGE#:3 >/dev/null
  printf 'NAME,CITY,AGE#\nSMITH,LONDON,40\nJONES,PARIS,9\nBROWN,OSLO,33\n' > "$drives/people.csv"
  "$kalidor" import PEOPLE "$drives/people.csv" >/dev/null
  "$kalidor" sort PEOPLE NAME >/dev/null  # BROWN, JONES, SMITH
}
files_of_people() { (cd "$drives/B" && cat PEOPLE.DTA PEOPLE.INX | md5sum); }

# VESPRANO's modify mode: record 2, CITY typed over with ROME, Esc and Y.
make_people
tmux_start DRIVE_A="$DRIVE_A" DRIVE_B="$DRIVE_B" HANDOFF_DATABASE_NAME=B:PEOPLE \
  HANDOFF_OPERATION_MODE=1 -- "$vesprano"
tmux_wait_for '^ {9}WHICH ONE\?$' 10
tmux_keys F2
tmux_wait_for '#n,\+,\*,-,'
tmux_keys '#'
tmux_wait_for 'WHAT RECORD NUMBER\?'
tmux_text 2
tmux_keys Enter
tmux_wait_for 'MODIFYING RECORD # 2'
tmux_keys Enter
tmux_text ROME
tmux_keys Escape
tmux_wait_for 'Are all fields correct\? \(Y/N\)'
tmux_keys y
tmux_wait_for '#n,\+,\*,-,'
tmux_stop
by_vesprano=$(files_of_people)

# The browse: the same edit with F2, Enter and Y.
make_people
tmux_start DRIVE_A="$DRIVE_A" DRIVE_B="$DRIVE_B" -- "$kalidor" browse PEOPLE
tmux_wait_for '^>   1  BROWN +OSLO +33$' 10
tmux_keys Down Right F2
tmux_text ROME
tmux_keys Enter
tmux_wait_for 'Are all fields correct\? \(Y/N\)'
tmux_keys y
tmux_wait_for '^RECORD 2 IS SAVED$'
tmux_wait_for '^>   2  JONES +ROMES +9$'
[ "$(files_of_people)" = "$by_vesprano" ] || e2e_fail "the browse saved other bytes than VESPRANO"

# Esc at "Are all fields correct?" and at the F8 question: nothing changes.
saved=$(files_of_people)
tmux_keys F2
tmux_text X
tmux_keys Enter
tmux_wait_for 'Are all fields correct\? \(Y/N\)'
tmux_keys Escape
tmux_wait_for '^RECORD 2 IS UNCHANGED$'
tmux_keys F8
tmux_wait_for '^MARK RECORD 2 DELETED\? \(Y/N\)'
tmux_keys Escape
tmux_wait_gone 'DELETED\? \(Y/N\)'
[ "$(files_of_people)" = "$saved" ] || e2e_fail "Esc at a question changed the files"
# F8 and Y, then F8 again on the deleted record.
tmux_keys F8
tmux_wait_for '^MARK RECORD 2 DELETED\? \(Y/N\)'
tmux_keys y
tmux_wait_for '^RECORD 2 IS MARKED DELETED$'
tmux_keys F8
tmux_wait_for '^RECORD 2 IS MARKED DELETED ALREADY$'

# Another program marks record 3 deleted: the browse shows it without a key, within a second.
"$kalidor" delete PEOPLE 3 >/dev/null
tmux_wait_for '^    3\* /{20} +LONDON' 1
# Another sorts the index: the new order shows as well, the browse on the record it was on.
"$kalidor" sort PEOPLE CITY >/dev/null
tmux_wait_for '^>   2  BROWN +OSLO' 1
tmux_wait_for '^    3\* /{20} +ROMES' 1
tmux_wait_gone 'IN USE' 1

# While nothing changes the browse uses no CPU.
pid=$(tmux_command_pid)
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
first=$(ticks)
sleep 2
[ "$(ticks)" = "$first" ] || e2e_fail "the browse used CPU while it waited: $first then $(ticks) ticks"

# F10 asks "Quit? "; N goes on browsing, Y ends KALIDOR.
tmux_keys F10
tmux_wait_for '^Quit\?'
tmux_keys n Enter
tmux_wait_for '^BROWSE B:PEOPLE'
tmux_keys F10
tmux_wait_for '^Quit\?'
tmux_keys y Enter
status=$(tmux_wait_exit 10)
[ "$status" = 0 ] || e2e_fail "F10 and Y ended KALIDOR with status $status"
tmux_stop

# Ctrl-C at the browse of the menu's F6 ends KALIDOR with *Break*.
tmux_start DRIVE_A="$DRIVE_A" DRIVE_B="$DRIVE_B" HANDOFF_DATABASE_NAME=B:PEOPLE \
  HANDOFF_OPERATION_MODE=0 -- "$kalidor"
tmux_wait_for '^ {9}WHICH ONE\?' 10
tmux_keys F6
tmux_wait_for '^BROWSE B:PEOPLE'
tmux_keys C-c
tmux_wait_for '\*Break\*'
status=$(tmux_wait_exit 10)
[ "$status" = 1 ] || e2e_fail "Ctrl-C ended KALIDOR with status $status"
tmux_stop
echo "PASS"
