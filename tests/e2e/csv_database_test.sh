#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# From a CSV file to a database and back out, as a new user goes in the first minutes, with the
# built kalidor as a whole process and no terminal: `create --from` makes the database of the
# file (its --dry-run first shows the fields), `list` shows it on drive B, `info` its fields and
# records, and an export of the records of one city, two fields of them, as JSON Lines gives
# exactly those records; the database is then consistent for `check`, and a record marked deleted
# is left out by a purge on the command line.
# Usage: csv_database_test.sh PATH_TO_VESPRANO (kalidor beside it)
set -euo pipefail
kalidor=$(dirname "$(realpath "$1")")/kalidor
work=$(mktemp -d "${TMPDIR:-/tmp}/csv_database.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
mkdir -p "$work/A" "$work/B"
export DRIVE_A=$work/A DRIVE_B=$work/B
cd "$work"

# Runs kalidor with the arguments, standard input from /dev/null; leaves $status, out and err.
run() {
  status=0
  "$kalidor" "$@" </dev/null >out 2>err || status=$?
}
expect() {
  local what=$1 expected=$2
  [ "$status" = 0 ] || fail "$what: status $status: $(cat err)"
  [ ! -s err ] || fail "$what wrote to standard error: $(cat err)"
  [ "$(cat out)" = "$expected" ] || fail "$what printed:
$(cat out)
not:
$expected"
}

printf '%s\r\n' 'Name,City,Phone,Visits' 'SMITH,Paris,555-0100,3' 'JONES,"Lyon, FR",555-0199,12' \
  'José,PARIS,,1' 'BROWN,Rome,555-0123,' >contacts.csv

run create CONTACTS --from contacts.csv --dry-run
expect "create --dry-run" "NAME:5
CITY:8
PHONE:8
VISITS#:2"
[ -z "$(ls B)" ] || fail "--dry-run wrote $(ls B)"

run create CONTACTS --from contacts.csv
expect "create --from" "created B:CONTACTS with 4 fields and 4 records"

run list
expect "list" "NAME      RECORDS  DELETED  FIELDS  LENGTH  DATA BYTES  INDEX
CONTACTS        4        0       4      24         120  in data order"
run list --format tsv --no-header
expect "list --format tsv" "$(printf 'CONTACTS\t4\t0\t4\t24\t120\tin data order')"

run info contacts
expect "info" "B:contacts
fields:        4 fields, records of 24 bytes
    1  NAME      5  text
    2  CITY      8  text
    3  PHONE     8  text
    4  VISITS#   2  numeric
can hold:      9999 records
records:       4 records, 0 of them deleted
files:         B:contacts.HDR 40 bytes, B:contacts.DTA 120 bytes, B:contacts.INX 60 bytes
index:         in data order"

run export CONTACTS --where city=paris --fields name,visits --format jsonl
expect "export --where --format jsonl" '{"NAME":"SMITH","VISITS#":"3"}
{"NAME":"José","VISITS#":"1"}'
run export CONTACTS paris.jsonl --where 'CITY=p*' --fields 1,4 --format jsonl
[ "$status" = 0 ] || fail "export to a file: $(cat err)"
[ "$(wc -l <paris.jsonl)" = 2 ] || fail "paris.jsonl: $(cat paris.jsonl)"

run check CONTACTS
expect "check" "B:CONTACTS: 4 records, consistent"

# The first record marked deleted and purged from the command line into A:CLEAN, which moves
# back to drive B with its index and holds the three others.
run delete CONTACTS 1
expect "delete" "B:CONTACTS: record 1 (SMITH) marked deleted"
run purge CONTACTS CLEAN
expect "purge" "B:CONTACTS purged into A:CLEAN: 3 records"
[ "$(ls A)" = "$(printf 'CLEAN.DTA\nCLEAN.HDR')" ] || fail "the purge left on A: $(ls A)"
run move A:CLEAN CLEAN
expect "move" "A:CLEAN moved to B:CLEAN: 3 records, index built"
run export CLEAN --fields name --no-header
expect "export of the purged copy" "$(printf 'JONES\r\nJosé\r\nBROWN\r')"
echo "PASS"
