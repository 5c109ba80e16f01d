# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Drive folders for the end-to-end tests: make_test_drives FOLDER creates FOLDER/A (empty) and
# FOLDER/B holding the database TEST: fields NAME (20) and CITY (15), two records.
# Record length R = 20 + 15 + 1 = 36, index entry length X = 2 * 2 + 4 = 8.

make_test_drives() {
  local folder=$1
  mkdir -p "$folder/A" "$folder/B"
  printf 'NAME\r\n20\r\nCITY\r\n15\r\n' > "$folder/B/TEST.HDR"
  {
    printf '%s' 'SMBO0001' 'JOAT0002'
    printf '\\%7s' ''
  } > "$folder/B/TEST.INX"
  {
    printf '%-20s%-15s\r' 'SMITH' 'BOSTON' 'JONES' 'ATLANTA'
    printf '\\%34s\r' ''
  } > "$folder/B/TEST.DTA"
}
