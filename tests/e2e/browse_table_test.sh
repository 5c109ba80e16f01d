#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# KALIDOR's browse in a real terminal, started from the command line, as a user reads a table:
# `kalidor browse NAME` and Esc to end, # to go to a record (and one outside refused in words), the
# current row in reverse video and the current column's name too, Left and Right scrolling
# sideways, columns as wide as their fields with a mark where a value is cut and < > to narrow and
# widen, Enter for the record whole, a search in the PC letters' cases shown where it matched, and
# the view sorted and without its deleted records while the database stays as it was.
# Usage: browse_table_test.sh PATH_TO_VESPRANO (kalidor beside it)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
kalidor=$(dirname "$(realpath "$1")")/kalidor
[ -x "$kalidor" ] || e2e_fail "no kalidor beside $1"
export LC_ALL=C.UTF-8

drives=$(e2e_temp_dir)/drives
mkdir -p "$drives/A" "$drives/B"
export DRIVE_A="$drives/A" DRIVE_B="$drives/B"
"$kalidor" create PEOPLE NAME:20 CITY:15 NOTE:40 AGE#:3 >/dev/null
{
  printf 'NAME,CITY,NOTE,AGE#\n'
  printf 'SMITH,LONDON,short,40\n'
  printf 'JONES,PARIS,a note of forty characters that goes on.,9\n'
  printf 'BÉLA,ÉRD,,101\n'
  printf 'WHITE,ROME,,33\n'
  printf 'GREEN,BERN,,7\n'
} > "$drives/people.csv"
"$kalidor" import PEOPLE "$drives/people.csv" >/dev/null
"$kalidor" delete PEOPLE 4 >/dev/null
before=$(cd "$drives/B" && cat PEOPLE.* | md5sum)

# The row of the screen, with its attributes as tmux shows them (SGR sequences).
attributed_row() { e2e_tmux capture-pane -p -e -t "$e2e_target" | sed -n "$1p"; }
row_in_reverse() { attributed_row "$1" | grep -Eq $'\e\\[([0-9]*;)*7m(\e\\[[0-9;]*m)*'"$2"; }

tmux_start DRIVE_A="$DRIVE_A" DRIVE_B="$DRIVE_B" -- "$kalidor" browse PEOPLE
tmux_wait_for '^BROWSE B:PEOPLE +RECORD 1 OF 5$' 10
# NOTE is cut to the room left, AGE# beyond it.
tmux_wait_for '^     # NAME                 CITY            NOTE$'
tmux_wait_for '^>   1  SMITH +LONDON +short$'
tmux_wait_for '^    2  JONES +PARIS +a note of forty characters that go»$'
e2e_poll 5 row_in_reverse 3 '>   1  SMITH' || e2e_fail "the current row is not in reverse video"
e2e_poll 5 row_in_reverse 2 'NAME' || e2e_fail "the current column's name is not marked"

# Go to a record by its position; one outside the database is refused in words.
tmux_keys '#'
tmux_wait_for 'WHAT RECORD NUMBER\?'
tmux_text 3
tmux_keys Enter
tmux_wait_for '^>   3  BÉLA +ÉRD$'
tmux_wait_for 'RECORD 3 OF 5$'
tmux_keys :
tmux_text 9
tmux_keys Enter
tmux_wait_for '^THERE IS NO RECORD 9: RECORDS 1 TO 5$'

# Left and Right between columns: NOTE whole scrolls NAME off; narrowed it is cut with a mark.
tmux_keys Up Right Right
e2e_poll 5 row_in_reverse 2 'NOTE' || e2e_fail "the current column is not NOTE"
tmux_wait_for '^     # CITY            NOTE +AGE#$'
tmux_wait_for '^>   2  PARIS +a note of forty characters that goes on\. 9$'
for _ in 1 2 3 4 5 6 7 8 9 10; do tmux_keys '<'; done
tmux_wait_for '^>   2  PARIS +a note of forty characters th» 9$'
for _ in 1 2 3 4 5 6 7 8 9 10; do tmux_keys '>'; done
tmux_wait_for '^>   2  PARIS +a note of forty characters that goes on\. 9$'

# The record whole, PgDn to the next, Esc back to the table.
tmux_keys Enter
tmux_wait_for '^RECORD 2 OF 5  B:PEOPLE$'
tmux_wait_for '^  3 NOTE              40 a note of forty characters that goes on\.$'
tmux_keys NPage
tmux_wait_for '^RECORD 3 OF 5  B:PEOPLE$'
tmux_keys Escape
tmux_wait_for '^BROWSE B:PEOPLE +RECORD 3 OF 5$'

# The search: érd finds ÉRD, shown bright, in its column.
tmux_keys Home /
tmux_wait_for '^FIND:'
tmux_text 'érd'
tmux_keys Enter
tmux_wait_for '^FOUND IN CITY$'
tmux_wait_for 'RECORD 3 OF 5$'
attributed_row 5 | grep -Eq $'\e\\[([0-9]*;)*1m(\e\\[[0-9;]*m)*''ÉRD' ||
  e2e_fail "the match is not shown bright"
# A control character is said, not searched for.
tmux_keys /
tmux_text RO
tmux_bytes 01
tmux_keys Enter
tmux_wait_for "^THE SEARCH CAN'T TAKE THE CONTROL CHARACTER \^A$"
# So is one the PC cannot show, which the terminal rings for.
tmux_keys /
tmux_text 'R€'
tmux_keys Enter
tmux_wait_for "^THE SEARCH CAN'T TAKE U\+20AC \(NO PC FORM\): NOTHING WAS SEARCHED$"

# The view sorted by the current column, then the other way; the numbers of AGE# by value; the
# deleted record hidden; the positions stay the database's own.
tmux_keys Home Left Left s
tmux_wait_for '^BROWSE B:PEOPLE  BY NAME UP +RECORD 1 OF 5$'
tmux_wait_for '^    4\* /{20} +ROME'
tmux_wait_for '^    5  GREEN'
tmux_keys s
tmux_wait_for '^BROWSE B:PEOPLE  BY NAME DOWN'
tmux_wait_for '^    4\* /{20} +ROME'
tmux_keys Right Right Right s
tmux_wait_for '^BROWSE B:PEOPLE  BY AGE# UP'
tmux_wait_for '^    5  BERN +7$'
tmux_wait_for '^    2  PARIS +a note of forty characters that goes on\. 9$'
tmux_keys h
tmux_wait_for 'DELETED HIDDEN \(4 SHOWN\)'
tmux_wait_gone '^    4\*'
after=$(cd "$drives/B" && cat PEOPLE.* | md5sum)
[ "$before" = "$after" ] || e2e_fail "the view changed the database"

# Esc ends KALIDOR started for the browse alone.
tmux_keys Escape
status=$(tmux_wait_exit 10)
[ "$status" = 0 ] || e2e_fail "kalidor browse ended with status $status"
tmux_stop

# A database that cannot be browsed: said on the screen, status 1 after a key.
tmux_start DRIVE_A="$DRIVE_A" DRIVE_B="$DRIVE_B" -- "$kalidor" browse NONE
tmux_wait_for '^CAN.T BROWSE B:NONE$' 10
tmux_keys x
status=$(tmux_wait_exit 10)
[ "$status" = 1 ] || e2e_fail "a browse of no database ended with status $status"
tmux_stop
echo "PASS"
