#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Suspending and resuming under an interactive shell in a real terminal: Ctrl-Z, and a SIGTSTP
# sent from outside, give the terminal back (the cursor shown, the keypad out of transmit mode)
# and stop the program, so the shell reports it stopped; `fg` brings it back with its whole screen
# drawn again and the keys acting at once, without Enter. At VESPRANO's menu, KALIDOR's menu and
# TORVALK's first screen; and after a SIGSTOP the program cannot see, the SIGCONT of `fg` has it
# take the terminal again.
# Usage: suspend_test.sh PATH_TO_VESPRANO (kalidor and torvalk beside it)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
e2e_use_program "$1"
bin=$(dirname "$e2e_program")

shell_command() {
  tmux_text "$1"
  tmux_keys Enter
}
tmux_start -- bash --norc --noprofile -i
tmux_wait_for '[$#]$' 10
shell_command "PS1='READY> '; export DRIVE_A='$e2e_drives/A' DRIVE_B='$e2e_drives/B'; clear"
tmux_wait_for '^READY>$' 10

# Stops the program on the screen by `how` (key: Ctrl-Z; signal: SIGTSTP from outside), expects
# the shell's report with the terminal given back, resumes it with fg and expects the screen it
# had before, drawn again over the shell's lines.
suspend_and_resume() {
  local how=$1 before
  before=$(tmux_screen)
  [ "$(tmux_format '#{keypad_cursor_flag}')" = 1 ] || e2e_fail "the keypad is not in transmit mode"
  if [ "$how" = key ]; then
    tmux_keys C-z
  else
    kill -s TSTP "$(tmux_watched_pid)"  # the shell's child
  fi
  tmux_wait_for '^\[1\]\+ +Stopped' 10
  tmux_wait_for '^READY>$'
  [ "$(tmux_format '#{cursor_flag}')" = 1 ] || e2e_fail "stopped with the cursor hidden"
  [ "$(tmux_format '#{keypad_cursor_flag}#{keypad_flag}')" = 00 ] ||
    e2e_fail "stopped with the keypad in transmit mode"
  shell_command fg
  e2e_poll 10 e2e_screen_is "$before" || {
    echo "--- expected ---" >&2
    printf '%s\n' "$before" >&2
    e2e_fail "the screen is not drawn again after fg"
  }
}

# VESPRANO's menu, stopped by the key and by the signal; F10 then asks at once.
shell_command "HANDOFF_DATABASE_NAME=TEST HANDOFF_OPERATION_MODE=1 $e2e_program"
tmux_wait_for '^ {9}WHICH ONE\?$' 10
suspend_and_resume key
tmux_keys F10
tmux_wait_for '^Quit\?$'
tmux_keys n Enter
tmux_wait_for '^ {9}WHICH ONE\?$'
suspend_and_resume signal
# Stopped by SIGSTOP, which it cannot see: the shell takes the terminal; once continued (fg),
# the program takes it again and draws its screen.
menu=$(tmux_screen)
kill -s STOP "$(tmux_watched_pid)"
tmux_wait_for '^\[1\]\+ +Stopped' 10
shell_command fg
e2e_poll 10 e2e_screen_is "$menu" || e2e_fail "the screen is not drawn again after SIGCONT"
tmux_keys F10
tmux_wait_for '^Quit\?$'
tmux_keys y Enter
tmux_wait_for '^READY>$' 10
shell_command 'echo "ENDED $?"'
tmux_wait_for '^ENDED 0$'
shell_command clear

# KALIDOR's menu.
shell_command "HANDOFF_DATABASE_NAME=B:TEST HANDOFF_OPERATION_MODE=0 $bin/kalidor"
tmux_wait_for '^ {9}WHICH ONE\?' 10
suspend_and_resume key
tmux_keys F10
tmux_wait_for '^Quit\?'
tmux_keys y Enter
tmux_wait_for '^READY>$' 10
shell_command clear

# TORVALK's first screen, reached from VESPRANO's menu; a key then goes on to the next.
shell_command "HANDOFF_DATABASE_NAME=TEST HANDOFF_OPERATION_MODE=1 $e2e_program"
tmux_wait_for '^ {9}WHICH ONE\?$' 10
tmux_keys M-F5
tmux_wait_for 'and TYPE ANY KEY TO CONTINUE$' 10
suspend_and_resume key
tmux_keys x
tmux_wait_for '^WHAT WOULD YOU LIKE TO NAME THE RESULTING FILE\?'
echo "PASS"
