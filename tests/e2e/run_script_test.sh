#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The project's ./run in a real terminal: it prepares the sample database on drive B and starts
# VESPRANO, which lists it; typing its name reaches the main menu.
# Usage: run_script_test.sh PATH_TO_VESPRANO (the project is the one this script belongs to)
set -euo pipefail
if [ -n "${E2E_SKIP:-}" ]; then
  echo "SKIP: $E2E_SKIP"
  exit 77
fi
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
project=$(cd "$here/../.." && pwd)

drives=$(e2e_temp_dir)/drives
tmux_start RUN_DRIVES="$drives" -- "$project/run"
tmux_wait_for '^CLIENTS$' 120
tmux_wait_for '^Which file would you like to use\?' 10
tmux_text CLIENTS
tmux_keys Enter
tmux_wait_for '^ {29}MAIN MENU$' 10
[ -f "$drives/B/CLIENTS.DTA" ] || e2e_fail "no sample data file"
tmux_keys F10 y Enter
status=$(tmux_wait_exit 10)
[ "$status" = 0 ] || e2e_fail "the pane ended with status $status"
echo "PASS"
