# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Installed programs find each other: source after tmux_lib.sh.
#
#   expect_programs_find_each_other BIN   vesprano, torvalk and kalidor in the folder BIN: VESPRANO
#                                         started from there hands over to TORVALK (Alt-F3, then N
#                                         back) and to KALIDOR (Alt-F10, then F9 back), each run
#                                         from BIN, and ends with status 0

expect_programs_find_each_other() {
  local bin=$1 name
  for name in vesprano torvalk kalidor; do
    [ -x "$bin/$name" ] || e2e_fail "no $name in $bin"
  done
  e2e_use_program "$bin/vesprano"
  installed_bin=$(realpath "$bin")

  tmux_start_at_menu
  running_from vesprano
  tmux_keys M-F3
  tmux_wait_for '^IF YOU DON.T WANT TO DELETE TYPE <N>$' 10
  running_from torvalk
  tmux_keys N
  tmux_wait_for '^ {29}MAIN MENU$' 10
  tmux_wait_for '^ {9}WHICH ONE\?$' 10
  tmux_keys M-F10
  tmux_wait_for '^Quit\?'
  tmux_keys y Enter
  tmux_wait_for '^ {29}KALIDOR$' 10
  running_from kalidor
  tmux_keys F9
  tmux_wait_for '^ {29}MAIN MENU$' 10
  tmux_keys F10 y Enter
  local status
  status=$(tmux_wait_exit 10)
  [ "$status" = 0 ] || e2e_fail "VESPRANO ended with status $status"
  tmux_stop
}

# A hand-over replaces the process: the same process runs the next program, from the folder.
running_from() {
  local exe
  exe=$(readlink "/proc/$(tmux_watched_pid)/exe")
  [ "$exe" = "$installed_bin/$1" ] || e2e_fail "$1 runs from $exe, not from $installed_bin"
}
