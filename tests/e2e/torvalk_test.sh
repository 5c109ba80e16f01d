#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# TORVALK in a real terminal, started from VESPRANO's menu: Alt-F3 purges the deleted record of
# TEST into a new database on drive A and hands back to VESPRANO's menu; Alt-F5 splits a range of
# names into another one. The new files are checked byte for byte, drive B is left as it was.
# Usage: torvalk_test.sh PATH_TO_VESPRANO (TORVALK is the program beside it)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
program=$(realpath "$1")
torvalk=$(dirname "$program")/torvalk
[ -x "$torvalk" ] || e2e_fail "no torvalk beside $program"

programs=$(e2e_temp_dir)/programs
mkdir -p "$programs"
cp "$program" "$programs/vesprano"
cp "$torvalk" "$programs/torvalk"

# TEST: NAME (20) and CITY (15), R = 36, X = 8; the index sorted by name, the deleted record first.
drives=$(e2e_temp_dir)/drives
mkdir -p "$drives/A" "$drives/B"
printf 'NAME\r\n20\r\nCITY\r\n15\r\n' > "$drives/B/TEST.HDR"
printf '%s' '//GO0003' 'JOAT0002' 'SMBO0001' '\       ' > "$drives/B/TEST.INX"
{
  printf '%-20s%-15s\r' 'SMITH' 'BOSTON' 'JONES' 'ATLANTA' '////////////////////' 'GONE'
  printf '\\%34s\r' ''
} > "$drives/B/TEST.DTA"
before_b=$(cd "$drives/B" && md5sum ./*)

expected=$(e2e_temp_dir)/expected
marker=$(printf '\\%34s\r' '')
header_file() {  # the header as a text file: its bytes, then bytes 26 to 128
  printf 'NAME\r\n20\r\nCITY\r\n15\r\n'
  head -c $((128 - 20)) /dev/zero | tr '\0' '\032'
}

start_at_menu() {
  # shellcheck disable=SC2016
  tmux_start DRIVE_A="$drives/A" DRIVE_B="$drives/B" HANDOFF_DATABASE_NAME=B:TEST \
    HANDOFF_OPERATION_MODE=1 -- bash -c 'cd "$1" && "$0"; echo "EXITED $?"' "$programs/vesprano" \
    "$drives"
  tmux_wait_for '^ {9}WHICH ONE\?' 10
}

back_at_menu_and_quit() {
  tmux_wait_for '^ {29}MAIN MENU$' 10
  tmux_wait_for '^ {9}WHICH ONE\?' 10
  tmux_keys F10
  tmux_wait_for '^Quit\?'
  tmux_keys y Enter
  tmux_wait_for '^EXITED 0$' 10
}

# Alt-F3: the purge notice, the listing from row 6, the result name, the finish.
start_at_menu
tmux_keys M-F3
tmux_wait_for '^PRESS ANY KEY TO CONTINUE$' 10
tmux_expect_screen <<< '1|1|TO BEGIN DELETING, PUT A BLANK FORMATTED DISK IN DRIVE A
3|1|IF YOU DON'"'"'T WANT TO DELETE TYPE <N>
5|1|PRESS ANY KEY TO CONTINUE'
tmux_keys x
tmux_wait_for '^WHAT WOULD YOU LIKE TO NAME THE RESULTING FILE\?'
tmux_text NEW
tmux_keys Enter
tmux_expect_screen 10 <<< '12|35|DELETEING FROM B:TEST
14|1|FINISHED DELETEING FROM B:TEST MOVE THE DISK IN DRIVE A TO DRIVE B.
16|1|PUT THE KALIDOR DISK BACK INTO DRIVE A.
18|1|PRESS ANY KEY WHEN READY'
{
  printf '%-20s%-15s\r' 'JONES' 'ATLANTA' 'SMITH' 'BOSTON'
  printf '%s%s' "$marker" "$marker"
} > "$expected"
cmp "$drives/A/NEW.DTA" "$expected" || e2e_fail "NEW.DTA is not the purged data"
cmp "$drives/A/NEW.HDR" <(header_file) || e2e_fail "NEW.HDR is not the header"
tmux_keys x
back_at_menu_and_quit
e2e_tmux kill-server

# Alt-F5: the split notice, the field list, the range J to K.
start_at_menu
tmux_keys M-F5
tmux_wait_for 'and TYPE ANY KEY TO CONTINUE$' 10
tmux_keys x
tmux_wait_for '^WHAT WOULD YOU LIKE TO NAME THE RESULTING FILE\?'
tmux_text PART
tmux_keys Enter
tmux_wait_for '^ 1            NAME {25}2            CITY$'
tmux_wait_for '^WHICH FIELD WOULD YOU LIKE TO USE TO SPLIT THE FILE\? \(Enter the NAME\)'
tmux_text NAME
tmux_keys Enter
tmux_wait_for '^WHAT IS THE LOWER VALUE TO SPLIT WITH:'
tmux_text J
tmux_keys Enter
tmux_wait_for '^WHAT IS THE UPPER VALUE TO SPLIT WITH:'
tmux_text K
tmux_keys Enter
tmux_wait_for '^PRESS ANY KEY WHEN READY$' 10
tmux_wait_for '^ {35}B:TEST$'
tmux_wait_for '^FINISHED  B:TEST MOVE THE DISK IN DRIVE A TO DRIVE B\.$'
{
  printf '%-20s%-15s\r' 'JONES' 'ATLANTA'
  printf '%s%s' "$marker" "$marker"
} > "$expected"
cmp "$drives/A/PART.DTA" "$expected" || e2e_fail "PART.DTA is not the range"
cmp "$drives/A/PART.HDR" <(header_file) || e2e_fail "PART.HDR is not the header"
tmux_keys x
back_at_menu_and_quit

[ "$(cd "$drives/B" && md5sum ./*)" = "$before_b" ] || e2e_fail "drive B changed"
echo "PASS"
