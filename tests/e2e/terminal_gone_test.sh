#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A terminal whose output is gone for good (every write fails with EIO) while its keyboard still
# works: VESPRANO does not go on blind. At the next key it ends as on a hang-up, status 129, and
# the database it held is free again for the next program.
# Usage: terminal_gone_test.sh PATH_TO_VESPRANO (kalidor beside it)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
e2e_use_program "$1"
kalidor=$(dirname "$e2e_program")/kalidor
[ -x "$kalidor" ] || e2e_fail "no kalidor beside $e2e_program"
export DRIVE_A="$e2e_drives/A" DRIVE_B="$e2e_drives/B"

# The screen: a window of its own whose terminal goes away when its server ends.
tmux_start -- sleep 3600
screen_socket=$e2e_socket
screen_tty=$(tmux_format '#{pane_tty}')

# The keyboard: VESPRANO reads this window and draws into the other one. The terminal modes go
# to the terminal it draws into, so the keyboard's is made raw here.
# shellcheck disable=SC2016
tmux_start_watched HANDOFF_DATABASE_NAME=TEST HANDOFF_OPERATION_MODE=1 -- \
  bash -c 'stty raw -echo && exec "$0" >"$1"' "$e2e_program" "$screen_tty"
keyboard_socket=$e2e_socket
e2e_socket=$screen_socket
tmux_wait_for '^ {9}WHICH ONE\?$' 10
status=0
"$kalidor" sort TEST NAME >/dev/null 2>&1 || status=$?
[ "$status" = 3 ] || e2e_fail "while VESPRANO holds TEST, sort ended with status $status"

tmux_stop
e2e_socket=$keyboard_socket
tmux_keys F4
tmux_wait_for '^EXITED 129$' 10
"$kalidor" sort TEST NAME >/dev/null || e2e_fail "TEST is still held after VESPRANO has ended"
echo "PASS"
