#!/usr/bin/env bash
# Editing keys of the line reader through a real terminal, at the "Quit? " question: a lone Esc
# (told apart from an escape sequence by its pause) blanks the line, Backspace (byte 127) deletes;
# "n", Esc, "yex", Backspace twice leaves "y", which ends the program.
# Usage: line_keys_test.sh PATH_TO_VESPRANO
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
source "$here/drives_lib.sh"
program=$(realpath "$1")

drives=$(e2e_temp_dir)/drives
make_test_drives "$drives"
cd "$drives"

tmux_start DRIVE_A="$drives/A" DRIVE_B="$drives/B" HANDOFF_DATABASE_NAME=TEST \
  HANDOFF_OPERATION_MODE=1 -- "$program"
tmux_wait_for 'WHICH ONE\?$' 10

tmux_keys F10 n
tmux_wait_for '^Quit\? n$'
tmux_keys Escape
tmux_wait_for '^Quit\?$'
tmux_text 'yex'
tmux_wait_for '^Quit\? yex$'
tmux_keys BSpace BSpace
tmux_wait_for '^Quit\? y$'
tmux_keys Enter
status=$(tmux_wait_exit 10)
[ "$status" = 0 ] || e2e_fail "the pane ended with status $status"
echo "PASS"
