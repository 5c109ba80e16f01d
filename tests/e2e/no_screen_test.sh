#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A program that cannot draw its screen ends at once, with one line on standard error saying
# why and a status of 1, and leaves the terminal as it found it: standard input or output is no
# terminal, or the terminal type is unknown or cannot place the cursor.
# Usage: no_screen_test.sh PATH_TO_VESPRANO
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
e2e_use_program "$1"
output=$(e2e_temp_dir)/output

# Each case: the TERM the program gets (tmux sets the pane's own), how it is started, the line
# it writes to standard error.
while IFS='|' read -r term start message; do
  # shellcheck disable=SC2016
  case "$start" in
    plain) command=("$e2e_program") ;;
    output-to-file) command=(bash -c '"$0" >"$1"' "$e2e_program" "$output") ;;
    input-from-null) command=(bash -c '"$0" </dev/null' "$e2e_program") ;;
  esac
  rm -f "$output"
  tmux_start_watched DRIVE_A="$e2e_drives/A" DRIVE_B="$e2e_drives/B" -- \
    env TERM="$term" "${command[@]}"
  tmux_wait_for '^EXITED 1$' 10
  [ "$(cat "$e2e_stderr")" = "$message" ] ||
    e2e_fail "TERM=$term, $start: standard error: $(cat "$e2e_stderr")"
  [ ! -s "$output" ] || e2e_fail "TERM=$term, $start: output written to the file: $(cat "$output")"
  tmux_expect_terminal_given_back
  tmux_stop
done <<'CASES'
screen|output-to-file|vesprano: standard output is not a terminal
screen|input-from-null|vesprano: standard input is not a terminal
dumb|plain|vesprano: the terminal type "dumb" cannot place the cursor
no-such-terminal|plain|vesprano: unknown terminal type "no-such-terminal"
CASES
echo "PASS"
