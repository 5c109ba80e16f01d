#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# KALIDOR with VESPRANO in a real terminal: a database created and filled on the command line
# opens in VESPRANO, and an export piped into an import gives the same records; a copy without
# index (TORVALK's purge result on drive A), moved to drive B by `kalidor move`, opens there; Alt-F10 from VESPRANO's menu reaches KALIDOR's screen,
# whose F9 brings VESPRANO back on the same database.
# Usage: kalidor_test.sh PATH_TO_VESPRANO (kalidor beside it)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
source "$here/drives_lib.sh"
vesprano=$(realpath "$1")
kalidor=$(dirname "$vesprano")/kalidor
[ -x "$kalidor" ] || e2e_fail "no kalidor beside $vesprano"

drives=$(e2e_temp_dir)/drives
make_test_drives "$drives"
export DRIVE_A="$drives/A" DRIVE_B="$drives/B"

open_in_vesprano() {
  tmux_start DRIVE_A="$DRIVE_A" DRIVE_B="$DRIVE_B" HANDOFF_DATABASE_NAME="$1" \
    HANDOFF_OPERATION_MODE=1 -- "$vesprano"
  tmux_wait_for '^ {29}MAIN MENU$' 10
  tmux_keys F10 y Enter
  status=$(tmux_wait_exit 10)
  [ "$status" = 0 ] || e2e_fail "VESPRANO on $1 ended with status $status"
  e2e_tmux kill-server
}

# Created and filled on the command line.
"$kalidor" create PEOPLE NAME:20 CITY:15 'ZIP#:5' >/dev/null
printf 'NAME,CITY,ZIP#\r\nSMITH,"LONDON, UK",12345\r\nJOSÉ,MADRID,28001\r\n' > "$drives/people.csv"
(cd "$drives" && "$kalidor" import PEOPLE people.csv >/dev/null)
"$kalidor" sort PEOPLE NAME >/dev/null
[ "$("$kalidor" check PEOPLE)" = "B:PEOPLE: 2 records, consistent" ] || e2e_fail "check of PEOPLE"
open_in_vesprano PEOPLE

# Standard input and output: an export piped into the import of a new database gives the same
# records; a refusal goes to standard error with status 1, nothing to standard output.
"$kalidor" create OTHER NAME:20 CITY:15 'ZIP#:5' >/dev/null
"$kalidor" export PEOPLE | "$kalidor" import OTHER - >/dev/null
[ "$("$kalidor" export OTHER)" = "$("$kalidor" export PEOPLE)" ] || e2e_fail "export piped into import"
status=0
"$kalidor" sort PEOPLE NOSUCH >"$drives/out.txt" 2>"$drives/err.txt" || status=$?
[ "$status" = 1 ] || e2e_fail "a refused sort ended with status $status"
[ ! -s "$drives/out.txt" ] || e2e_fail "a refused sort wrote to standard output"
grep -q 'NOSUCH is not a field of B:PEOPLE' "$drives/err.txt" || e2e_fail "no refusal on standard error"
# Standard output that cannot be written is a failure, told in the system's words.
status=0
"$kalidor" export PEOPLE >/dev/full 2>"$drives/err.txt" || status=$?
[ "$status" = 1 ] || e2e_fail "an export to a full disk ended with status $status"
[ "$(cat "$drives/err.txt")" = "kalidor: export: write error: No space left on device" ] ||
  e2e_fail "an export to a full disk said: $(cat "$drives/err.txt")"

# An export to a path: through a link it replaces the file the link leads to, never a file of a
# database (a link or a second name of one is refused and the database stays); a named pipe is
# written in order to its reader.
before=$(cat "$drives/B/PEOPLE.DTA")
ln -s "$drives/B/PEOPLE.DTA" "$drives/linked.csv"
ln "$drives/B/PEOPLE.INX" "$drives/second.csv"
for path in linked.csv second.csv; do
  status=0
  (cd "$drives" && "$kalidor" export PEOPLE "$path") 2>"$drives/err.txt" || status=$?
  [ "$status" = 1 ] || e2e_fail "an export to $path ended with status $status"
  grep -q 'a file of the database B:PEOPLE' "$drives/err.txt" || e2e_fail "$path: $(cat "$drives/err.txt")"
done
[ "$(cat "$drives/B/PEOPLE.DTA")" = "$before" ] || e2e_fail "an export wrote into PEOPLE.DTA"
echo old >"$drives/real.csv"
ln -s real.csv "$drives/link.csv"
(cd "$drives" && "$kalidor" export PEOPLE link.csv)
[ -L "$drives/link.csv" ] || e2e_fail "the link to real.csv was replaced"
[ "$(cat "$drives/real.csv")" = "$("$kalidor" export PEOPLE)" ] || e2e_fail "real.csv is not the export"
mkfifo "$drives/fifo"
cat "$drives/fifo" >"$drives/from_fifo.csv" &
"$kalidor" export PEOPLE "$drives/fifo"
wait
[ "$(cat "$drives/from_fifo.csv")" = "$("$kalidor" export PEOPLE)" ] || e2e_fail "the fifo's reader"

# TORVALK's purge of TEST into COPY on drive A (no index), moved to drive B with its index built.
programs=$(e2e_temp_dir)/programs
mkdir -p "$programs"
for name in vesprano torvalk kalidor; do cp "$(dirname "$vesprano")/$name" "$programs/$name"; done
e2e_purge_from_menu "$programs/vesprano" TEST COPY
e2e_tmux kill-server
[ ! -e "$drives/A/COPY.INX" ] || e2e_fail "the purge left an index"
"$kalidor" move A:COPY COPY >/dev/null
[ -z "$(ls "$drives/A")" ] || e2e_fail "the move left files on drive A"
[ "$("$kalidor" export COPY)" = "$("$kalidor" export TEST)" ] || e2e_fail "COPY is not TEST's records"
open_in_vesprano COPY

# Alt-F10 from VESPRANO's menu, and back with F9.
tmux_start DRIVE_A="$DRIVE_A" DRIVE_B="$DRIVE_B" HANDOFF_DATABASE_NAME=TEST \
  HANDOFF_OPERATION_MODE=1 -- "$programs/vesprano"
tmux_wait_for '^ {29}MAIN MENU$' 10
tmux_keys M-F10
tmux_wait_for '^Quit\?'
tmux_keys y Enter
tmux_wait_for '^ {29}KALIDOR$' 10
tmux_wait_for '^ {8}DATABASE: B:TEST$'
tmux_wait_for '^ {8}2 FIELDS, 2 RECORDS$'
tmux_keys F9
tmux_wait_for '^ {29}MAIN MENU$' 10
tmux_keys F10 y Enter
status=$(tmux_wait_exit 10)
[ "$status" = 0 ] || e2e_fail "the hand-back ended with status $status"
echo "PASS"
