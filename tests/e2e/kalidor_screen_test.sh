#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# KALIDOR's screen in a real terminal, as a user cleans a database: browse it, find a record by a
# text, mark it deleted, purge with TORVALK from VESPRANO's menu, and take the result from drive A
# back to drive B in place of the old database; the marked record is gone, the others are there.
# Usage: kalidor_screen_test.sh PATH_TO_VESPRANO (kalidor and torvalk beside it)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
vesprano=$(realpath "$1")
bin=$(dirname "$vesprano")
kalidor=$bin/kalidor
[ -x "$kalidor" ] && [ -x "$bin/torvalk" ] || e2e_fail "no kalidor or torvalk beside $vesprano"

drives=$(e2e_temp_dir)/drives
mkdir -p "$drives/A" "$drives/B"
export DRIVE_A="$drives/A" DRIVE_B="$drives/B"
"$kalidor" create PEOPLE NAME:20 CITY:15 >/dev/null
printf 'NAME,CITY\nSMITH,LONDON\nJONES,PARIS\nBROWN,OSLO\nWHITE,ROME\nGREEN,BERN\n' \
  > "$drives/people.csv"
"$kalidor" import PEOPLE "$drives/people.csv" >/dev/null
"$kalidor" sort PEOPLE NAME >/dev/null

start_kalidor() {
  tmux_start DRIVE_A="$DRIVE_A" DRIVE_B="$DRIVE_B" HANDOFF_DATABASE_NAME=B:PEOPLE \
    HANDOFF_OPERATION_MODE=0 -- "$kalidor"
  tmux_wait_for '^ {9}WHICH ONE\?' 10
}

quit_kalidor() {
  tmux_keys F10
  tmux_wait_for '^Quit\?'
  tmux_keys y Enter
  status=$(tmux_wait_exit 10)
  [ "$status" = 0 ] || e2e_fail "KALIDOR ended with status $status"
  tmux_stop
}

# Browse, find OSLO, mark that record deleted.
start_kalidor
tmux_keys F6
tmux_wait_for '^BROWSE B:PEOPLE +RECORD 1 OF 5$'
tmux_wait_for '^>   1  BROWN +OSLO$'
tmux_keys Down
tmux_wait_for '^>   2  GREEN +BERN$'
tmux_keys /
tmux_wait_for '^FIND:'
tmux_text rom
tmux_keys Enter
tmux_wait_for '^>   5  WHITE +ROME$'
tmux_keys /
tmux_text OSLO
tmux_keys Enter
tmux_wait_for 'RECORD 1 OF 5$'
tmux_keys /
tmux_text ZZZ
tmux_keys Enter
tmux_wait_for '^NOT FOUND: ZZZ$'
tmux_wait_for '^>   1  BROWN +OSLO$'
tmux_keys F8
tmux_wait_for '^MARK RECORD 1 DELETED\? \(Y/N\)'
tmux_keys y
tmux_wait_for '^RECORD 1 IS MARKED DELETED'
tmux_wait_for '^>   1\* /{20} OSLO$'
tmux_keys Escape
tmux_wait_for '^ {9}WHICH ONE\?'
quit_kalidor
[ "$("$kalidor" check PEOPLE)" = "B:PEOPLE: 5 records, consistent" ] || e2e_fail "check after the mark"

# The purge from VESPRANO's menu writes the database without the marked record to drive A.
e2e_purge_from_menu "$vesprano" PEOPLE CLEAN
tmux_stop
[ -f "$drives/A/CLEAN.DTA" ] && [ ! -e "$drives/A/CLEAN.INX" ] || e2e_fail "no purge result on A"
# The command line's purge writes the same two files, byte for byte.
[ "$("$kalidor" purge PEOPLE SAME)" = "B:PEOPLE purged into A:SAME: 4 records" ] ||
  e2e_fail "kalidor purge"
cmp "$drives/A/CLEAN.DTA" "$drives/A/SAME.DTA" && cmp "$drives/A/CLEAN.HDR" "$drives/A/SAME.HDR" ||
  e2e_fail "kalidor purge wrote other files than TORVALK"
rm "$drives/A"/SAME.*

# F7 takes the result in place of PEOPLE, after asking.
start_kalidor
tmux_keys F7
tmux_wait_for '^WHICH DATABASE ON DRIVE A\?'
tmux_text CLEAN
tmux_keys Enter
tmux_wait_for '^ITS NAME ON DRIVE B \(ENTER: CLEAN\)\?'
tmux_text PEOPLE
tmux_keys Enter
tmux_wait_for '^B:PEOPLE EXISTS. REPLACE IT\? \(Y/N\)'
tmux_keys y
tmux_wait_for '^A:CLEAN IS NOW B:PEOPLE: 4 RECORDS, ITS INDEX BUILT$' 10
tmux_keys x
tmux_wait_for '^ {8}2 FIELDS, 4 RECORDS$'
quit_kalidor

[ -z "$(ls "$drives/A")" ] || e2e_fail "the take left files on drive A"
[ "$("$kalidor" check PEOPLE)" = "B:PEOPLE: 4 records, consistent" ] || e2e_fail "check after the take"
exported=$("$kalidor" export PEOPLE | tr -d '\r')
expected=$(printf 'NAME,CITY\nGREEN,BERN\nJONES,PARIS\nSMITH,LONDON\nWHITE,ROME')
[ "$exported" = "$expected" ] || e2e_fail "PEOPLE after the purge holds: $exported"
echo "PASS"
