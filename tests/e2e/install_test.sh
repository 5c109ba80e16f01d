#!/usr/bin/env bash
# The installed programs: `cmake --install` puts vesprano, torvalk and kalidor side by side in
# PREFIX/bin, and VESPRANO started from there hands over to TORVALK (Alt-F3, then N back) and to
# KALIDOR (Alt-F10, then F9 back) in that folder, not in the build folder.
# Usage: install_test.sh PATH_TO_VESPRANO (in BUILD/bin)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
build=$(cd "$(dirname "$(realpath "$1")")/.." && pwd)
prefix=$(e2e_temp_dir)/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for name in vesprano torvalk kalidor; do
  [ -x "$prefix/bin/$name" ] || e2e_fail "the install left no $name in $prefix/bin"
done
e2e_use_program "$prefix/bin/vesprano"

# A hand-over replaces the process: the same process runs the next program, from the prefix.
running_from() {
  local exe
  exe=$(readlink "/proc/$(tmux_watched_pid)/exe")
  [ "$exe" = "$prefix/bin/$1" ] || e2e_fail "$1 runs from $exe, not from $prefix/bin"
}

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
status=$(tmux_wait_exit 10)
[ "$status" = 0 ] || e2e_fail "VESPRANO ended with status $status"
echo "PASS"
