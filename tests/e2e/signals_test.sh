#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every signal whose default action ends a process and that a user, a shell or the system sends
# gives the terminal back before the program ends: the shell after it finds its modes and the
# cursor as they were. (The real-time signals are nobody's to send to the program: they keep their
# default action, and their handlers would cost a system call each at every start.)
# Usage: signals_test.sh PATH_TO_VESPRANO
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
e2e_use_program "$1"

# The exit status the shell reports: 128 + the signal number either way, whether the program
# ends with that status or dies of the signal. (SIGSEGV is left out: the sanitizers take it.)
for signal in HUP TERM INT QUIT ABRT USR1 USR2 ALRM PIPE VTALRM PROF XCPU XFSZ TRAP SYS IO PWR; do
  tmux_start_at_menu
  kill -s "$signal" "$(tmux_watched_pid)"
  number=$(kill -l "$signal")
  tmux_wait_for "^EXITED $((128 + number))\$" 10
  tmux_expect_terminal_given_back
  tmux_stop
done
echo "PASS"
