#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# VESPRANO's main menu in a real terminal: handed the database TEST, it shows the menu at once;
# F3 redraws it, ordinary keys do nothing, F10 asks "Quit? ", "n" brings the menu back and "y"
# ends the program with the terminal given back in its normal modes; Esc and then F10 goes to
# KALIDOR.
# Usage: menu_test.sh PATH_TO_VESPRANO
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
e2e_use_program "$1"

menu='1|30|MAIN MENU
4|45|DURING ADD OR MODIFY:
5|13|(F1) ADD RECORDS
5|35|(copy data field from previous record)
6|13|(F2) MODIFY RECORDS
6|39|(copy entire previous record)
7|9|(ALT-F3) PURGE DELETED RECORDS
8|13|(F4) DISPLAY RECORDS
9|9|(ALT-F5) SPLIT THE FILE
10|12|(F10) END
11|8|(ALT-F10) GO TO KALIDOR
23|10|WHICH ONE? '

tmux_start_at_menu
tmux_expect_screen <<< "$menu"
tmux_expect_cursor 23 21

# F3 redraws the menu; letters, digits and Enter are dropped; F10 then asks "Quit? " below the
# unchanged menu, which shows that every key before it was taken.
tmux_keys F3 a b 7 Enter F10
tmux_expect_screen <<< "$menu
24|1|Quit? "
tmux_expect_cursor 24 7

tmux_keys n Enter
tmux_expect_screen <<< "$menu"
tmux_expect_cursor 23 21

tmux_keys F10
tmux_wait_for '^Quit\?$'
tmux_keys y Enter
tmux_wait_for '^EXITED 0$' 10
tmux_expect_terminal_given_back
tmux_stop

# Esc and then F10 a second later, at a person's pace, is Alt-F10: "Quit? " answered y goes to
# KALIDOR (the program in the pane becomes kalidor).
runs_kalidor() { [[ "$(readlink "/proc/$(tmux_watched_pid 2>/dev/null)/exe" 2>/dev/null)" == */kalidor ]]; }
tmux_start_at_menu
tmux_keys Escape
sleep 1
tmux_keys F10
tmux_wait_for '^Quit\?$'
tmux_keys y Enter
e2e_poll 10 runs_kalidor || e2e_fail "Esc, F10, y did not go to KALIDOR"
echo "PASS"
