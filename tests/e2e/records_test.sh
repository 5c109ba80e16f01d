#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Records in a real terminal: two records added, both displayed, one modified, then quit; the
# files hold exactly those records. Then a record is added and the program is killed (kill -9)
# as soon as the next empty form shows: started again, the record is there.
# Usage: records_test.sh PATH_TO_VESPRANO
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
e2e_use_program "$1"

title() { tmux_wait_for "^ {24}VESPRANO $1 RECORD # $2\$"; }
field() { tmux_wait_for "^$1 +$2\$"; }
prompt() { tmux_wait_for "^ {9}$1"; }

tmux_start_at_menu

# Add two records.
tmux_keys F1
title ADDING 3
tmux_expect_cursor 3 14
tmux_text ADAMS
tmux_keys Enter
tmux_text OSLO
tmux_keys Enter
prompt 'Are all fields correct\? \(Y/N\)$'
tmux_keys y
title ADDING 4
tmux_text BAKER
tmux_keys Escape
prompt 'Are all fields correct\? \(Y/N\)$'
tmux_keys Y
title ADDING 5
tmux_keys F10
prompt 'Are you sure you want to quit\? \(Y/N\)$'
tmux_keys y
tmux_wait_for '^ {29}MAIN MENU$'

# Display them: "-" steps back from the end.
tmux_keys F4
prompt '#n,\+,\*,-,\\$'
tmux_keys -
title DISPLAYING 4
field NAME BAKER
prompt '#n,\+,\*,-,\\$'
tmux_keys -
title DISPLAYING 3
field NAME ADAMS
field CITY OSLO
tmux_keys Enter
tmux_wait_for '^ {29}MAIN MENU$'

# Modify record 3: its name becomes EDAMS.
tmux_keys F2
prompt '#n,\+,\*,-,\\$'
tmux_keys '#'
tmux_wait_for 'WHAT RECORD NUMBER\?$'
tmux_keys 3 Enter
title MODIFYING 3
field NAME ADAMS
tmux_expect_cursor 3 14
tmux_keys E Escape
prompt 'Are all fields correct\? \(Y/N\)$'
tmux_keys y
prompt '#n,\+,\*,-,\\$'
tmux_keys Enter
tmux_wait_for '^ {29}MAIN MENU$'
tmux_keys F10
tmux_wait_for '^Quit\?$'
tmux_keys y Enter
tmux_wait_for '^EXITED 0$' 10
tmux_stop

expected_data=$(printf '%-20s%-15s\r' SMITH BOSTON JONES ATLANTA EDAMS OSLO BAKER '' |
  od -An -v -tx1 | tr -d ' \n')$(printf '\\%34s\r' '' | od -An -v -tx1 | tr -d ' \n')
actual_data=$(head -c 180 B/TEST.DTA | od -An -v -tx1 | tr -d ' \n')
[ "$actual_data" = "$expected_data" ] || e2e_fail "TEST.DTA holds $(head -c 180 B/TEST.DTA | od -c)"
expected_index=$(printf '%s' SMBO0001 JOAT0002 EDOS0003 'BA  0004'; printf '\\%7s' '')
[ "$(head -c 40 B/TEST.INX)" = "$expected_index" ] || e2e_fail "TEST.INX holds $(od -c B/TEST.INX)"

# A confirmed record survives kill -9 right after the save.
tmux_start_at_menu
tmux_keys F1
title ADDING 5
tmux_text CARTER
tmux_keys Escape
prompt 'Are all fields correct\? \(Y/N\)$'
tmux_keys y
title ADDING 6
kill -9 "$(tmux_watched_pid)"
# A killed program cannot give the terminal back, so the line may start anywhere.
tmux_wait_for 'EXITED 137$' 10
tmux_stop

tmux_start_at_menu
tmux_keys F4
prompt '#n,\+,\*,-,\\$'
tmux_keys '\'
title DISPLAYING 5
field NAME CARTER
echo "PASS"
