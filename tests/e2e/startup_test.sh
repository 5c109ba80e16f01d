#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# VESPRANO's start in a real terminal: a fresh start lists the databases of drive B with their
# endings erased and reaches the menu once a name is typed; the retry screen of a mistyped name
# leads back with Esc and ends with Ctrl-C; a handed-over name whose header file is missing ends
# the program with its message and a usable terminal.
# Usage: startup_test.sh PATH_TO_VESPRANO
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
e2e_use_program "$1"
cp "$e2e_drives/B/TEST.HDR" "$e2e_drives/B/STOCK.HDR"

# Fresh start: the list, then the prompt at row 10.
tmux_start_watched DRIVE_A="$e2e_drives/A" DRIVE_B="$e2e_drives/B" -- "$e2e_program"
tmux_expect_screen 10 <<< '1|1|STOCK        TEST
10|1|Which file would you like to use? '
tmux_expect_cursor 10 35
tmux_text TEST
tmux_keys Enter
tmux_wait_for '^ {29}MAIN MENU$'
tmux_wait_for '^ {9}WHICH ONE\? $|^ {9}WHICH ONE\?$'
tmux_keys F10 y Enter
tmux_wait_for '^EXITED 0$' 10
tmux_stop

# A mistyped name: the retry screen says how to leave it. Esc goes back to the list and the
# prompt; Ctrl-C ends the program with the terminal given back.
tmux_start_watched DRIVE_A="$e2e_drives/A" DRIVE_B="$e2e_drives/B" -- "$e2e_program"
tmux_wait_for '^Which file would you like to use\?' 10
retry='1|1|CAN'"'"'T FIND A HEADER FILE
3|1|PRESS ANY KEY TO TRY AGAIN
5|1|(ESC: BACK TO THE LIST OF FILES   CTRL-C: END VESPRANO)'
tmux_text NOSUCH
tmux_keys Enter
tmux_expect_screen 10 <<< "$retry"
tmux_keys Escape
tmux_expect_screen 10 <<< '1|1|STOCK        TEST
10|1|Which file would you like to use? '
tmux_text NOSUCH
tmux_keys Enter
tmux_expect_screen 10 <<< "$retry"
tmux_keys C-c
tmux_wait_for '^EXITED 1$' 10
tmux_expect_terminal_given_back
tmux_stop

# A name handed over whose header file is not on drive B.
tmux_start_watched DRIVE_A="$e2e_drives/A" DRIVE_B="$e2e_drives/B" HANDOFF_DATABASE_NAME=NOSUCH \
  HANDOFF_OPERATION_MODE=1 -- "$e2e_program"
tmux_wait_for '^EXITED 1$' 10
[ "$(cat "$e2e_stderr")" = "Can't find HDR file in drive B" ] ||
  e2e_fail "standard error: $(cat "$e2e_stderr")"
tmux_expect_terminal_given_back
echo "PASS"
