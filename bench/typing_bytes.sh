#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Reports the bytes VESPRANO sends to the terminal (tmux) for each character typed in a field of
# the record form: in overwrite mode, and in insert mode with text after the cursor (where the rest
# of the value moves). A few bytes each is the aim; a redraw of the row or the screen would show
# as dozens or hundreds.
#
# Run from the repository: bench/typing_bytes.sh [PATH_TO_VESPRANO [CHARACTERS]]
#   e.g. bench/typing_bytes.sh build/bin/vesprano 15
# Needs tmux. Prints two lines; exits non-zero only when the program could not be measured.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../tests/e2e/tmux_lib.sh
source "$top/tests/e2e/tmux_lib.sh"
# shellcheck source=../tests/e2e/drives_lib.sh
source "$top/tests/e2e/drives_lib.sh"
program=$(realpath "${1:-$top/build/bin/vesprano}")
count=${2:-15}  # at most 16: the field NAME of the test database is 20 wide

drives=$(e2e_temp_dir)/drives
make_test_drives "$drives"
cd "$drives"
tmux_start DRIVE_A="$drives/A" DRIVE_B="$drives/B" HANDOFF_DATABASE_NAME=TEST \
  HANDOFF_OPERATION_MODE=1 -- "$program"
tmux_wait_for 'WHICH ONE\?$' 10
tmux_keys F1
tmux_wait_for 'VESPRANO ADDING RECORD # 3$'

output=$(e2e_temp_dir)/output
# Types `count` letters one by one, each after the one before has shown (followed on the row by
# the text $1), with the terminal's output going to a file; prints the bytes sent per letter.
bytes_per_letter() {
  local i letters=""
  : > "$output"
  e2e_tmux pipe-pane -t "$e2e_target" "cat >> '$output'"
  sleep 0.2
  for ((i = 0; i < count; i++)); do
    letters+="x"
    tmux_text x
    tmux_wait_for "^NAME {9}${letters}$1"
  done
  sleep 0.3
  e2e_tmux pipe-pane -t "$e2e_target"
  sleep 0.2
  local bytes
  bytes=$(wc -c < "$output")
  echo "$((bytes / count)) bytes per character ($bytes bytes for $count)"
}

echo "overwrite mode: $(bytes_per_letter '')"
# Text after the cursor, insert mode on: every letter moves the rest of the value right (the
# value never fills the field, so nothing falls off its end).
tmux_keys Home
tmux_text "abcd$(printf '%*s' "$count" '')"
tmux_wait_for '^NAME {9}abcd$'
tmux_keys Home IC
tmux_wait_for 'INSERT ON$'
echo "insert mode, text after the cursor: $(bytes_per_letter abcd)"

tmux_keys F10
tmux_wait_for 'Are you sure you want to quit'
tmux_keys y
tmux_wait_for 'WHICH ONE\?$'
tmux_keys F10
tmux_wait_for '^Quit\?$'
tmux_keys y Enter
tmux_wait_exit 10 >/dev/null
