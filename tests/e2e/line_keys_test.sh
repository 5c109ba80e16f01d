#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Editing keys of the line reader through a real terminal, at the "Quit? " question: a lone Esc
# (told apart from an escape sequence by its pause) blanks the line, Backspace (byte 127) deletes;
# "n", Esc, "yex", Backspace twice leaves "y", which ends the program.
# Usage: line_keys_test.sh PATH_TO_VESPRANO
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
e2e_use_program "$1"
tmux_start_at_menu

tmux_keys F10 n
tmux_wait_for '^Quit\? n$'
tmux_keys Escape
tmux_wait_for '^Quit\?$'
tmux_text 'yex'
tmux_wait_for '^Quit\? yex$'
tmux_keys BSpace BSpace
tmux_wait_for '^Quit\? y$'
tmux_keys Enter
tmux_wait_for '^EXITED 0$' 10
echo "PASS"
