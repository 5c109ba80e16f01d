#!/usr/bin/env bash
# VESPRANO's start in a real terminal: a fresh start lists the databases of drive B with their
# endings erased and reaches the menu once a name is typed; a handed-over name whose header file
# is missing ends the program with its message and a usable terminal.
# Usage: startup_test.sh PATH_TO_VESPRANO
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
source "$here/drives_lib.sh"
program=$(realpath "$1")

drives=$(e2e_temp_dir)/drives
make_test_drives "$drives"
cp "$drives/B/TEST.HDR" "$drives/B/STOCK.HDR"

# Fresh start: the list, then the prompt at row 10.
tmux_start DRIVE_A="$drives/A" DRIVE_B="$drives/B" -- "$program"
tmux_expect_screen 10 <<< '1|1|STOCK        TEST
10|1|Which file would you like to use? '
tmux_expect_cursor 10 35
tmux_text TEST
tmux_keys Enter
tmux_wait_for '^ {29}MAIN MENU$'
tmux_wait_for '^ {9}WHICH ONE\? $|^ {9}WHICH ONE\?$'
tmux_keys F10 y Enter
status=$(tmux_wait_exit 10)
[ "$status" = 0 ] || e2e_fail "the pane ended with status $status"
e2e_tmux kill-server

# A name handed over whose header file is not on drive B.
errors=$(e2e_temp_dir)/stderr
# shellcheck disable=SC2016
tmux_start DRIVE_A="$drives/A" DRIVE_B="$drives/B" HANDOFF_DATABASE_NAME=NOSUCH \
  HANDOFF_OPERATION_MODE=1 -- bash -c '"$0" 2>"$1"; echo "EXITED $?"
    echo "MODES $(stty -a | tr " ;" "\n\n" | grep -xE -- "-?(icanon|echo|isig|icrnl|opost)" | tr "\n" " ")"' \
  "$program" "$errors"
tmux_wait_for '^EXITED 1$' 10
[ "$(cat "$errors")" = "Can't find HDR file in drive B" ] || e2e_fail "standard error: $(cat "$errors")"
tmux_wait_for '^MODES icrnl opost isig icanon echo $|^MODES icrnl opost isig icanon echo$'
[ "$(tmux_format '#{cursor_flag}')" = 1 ] || e2e_fail "the cursor is left hidden"
echo "PASS"
