#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Reports the CPU time each program uses while it waits for a key in a terminal (tmux), at every
# kind of prompt: VESPRANO's main menu, its record selection and its field editor; TORVALK's
# purge notice, its name prompt and its closing wait; KALIDOR's menu. The terminal sleeps in the
# kernel until a key comes, so each should be 0 or a tick.
#
# Run from the repository: bench/idle_cpu.sh [PATH_TO_VESPRANO [SECONDS [vesprano|torvalk|kalidor|all]]]
#   e.g. bench/idle_cpu.sh build/bin/vesprano 5 torvalk
# TORVALK and KALIDOR are the programs beside VESPRANO. Needs tmux. Prints one line per prompt:
#   PROGRAM at PROMPT: N ticks of CPU in S s (M ms user + system)
# Exits non-zero only when a program could not be measured.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../tests/e2e/tmux_lib.sh
source "$top/tests/e2e/tmux_lib.sh"
# shellcheck source=../tests/e2e/drives_lib.sh
source "$top/tests/e2e/drives_lib.sh"
vesprano=$(realpath "${1:-$top/build/bin/vesprano}")
programs=$(dirname "$vesprano")
seconds=${2:-5}
which=${3:-all}
hertz=$(getconf CLK_TCK)

drives=$(e2e_temp_dir)/drives
make_test_drives "$drives"
cd "$drives"
drive_vars=(DRIVE_A="$drives/A" DRIVE_B="$drives/B")

# utime + stime of a process, in clock ticks (fields 14 and 15 of /proc/PID/stat; the name in
# field 2 may hold blanks, so count from the ")" after it).
cpu_ticks() {
  local stat fields
  stat=$(cat "/proc/$1/stat")
  read -r -a fields <<< "${stat##*) }"
  echo $((fields[11] + fields[12]))
}

# Measures the program in the pane (a hand-over keeps its process) while it waits at the prompt
# the screen shows now; $1 names the place.
measure() {
  local pid before after ticks
  pid=$(tmux_command_pid)
  sleep 0.5  # let the paint settle
  before=$(cpu_ticks "$pid")
  sleep "$seconds"
  after=$(cpu_ticks "$pid")
  ticks=$((after - before))
  echo "$1: ${ticks} ticks of CPU in ${seconds} s ($((ticks * 1000 / hertz)) ms user + system)"
}

quit_vesprano_at_menu() {
  tmux_wait_for 'WHICH ONE\?$' 10
  tmux_keys F10
  tmux_wait_for '^Quit\?$'
  tmux_keys y Enter
  tmux_wait_exit 10 >/dev/null
  tmux_stop
}

idle_vesprano() {
  tmux_start "${drive_vars[@]}" HANDOFF_DATABASE_NAME=TEST HANDOFF_OPERATION_MODE=1 -- "$vesprano"
  tmux_wait_for 'WHICH ONE\?$' 10
  measure "vesprano at the main menu"
  tmux_keys F4
  tmux_wait_for '^ {9}#n,\+,\*,-,\\$'
  measure "vesprano at the record selection"
  tmux_keys Enter
  tmux_wait_for 'WHICH ONE\?$'
  tmux_keys F1
  tmux_wait_for 'VESPRANO ADDING RECORD'
  measure "vesprano in the field editor"
  tmux_keys F10
  tmux_wait_for 'Are you sure you want to quit'
  tmux_keys y
  quit_vesprano_at_menu
}

# TORVALK started in purge mode, as VESPRANO's Alt-F3 starts it; its last key hands back to
# VESPRANO beside it.
idle_torvalk() {
  tmux_start "${drive_vars[@]}" HANDOFF_DATABASE_NAME=TEST HANDOFF_OPERATION_MODE=2 -- \
    "$programs/torvalk"
  tmux_wait_for '^PRESS ANY KEY TO CONTINUE$' 10
  measure "torvalk at its notice"
  tmux_keys x
  tmux_wait_for '^WHAT WOULD YOU LIKE TO NAME THE RESULTING FILE\?'
  measure "torvalk at the name prompt"
  tmux_text NEW
  tmux_keys Enter
  tmux_wait_for '^PRESS ANY KEY WHEN READY$' 10
  measure "torvalk at its closing wait"
  tmux_keys x
  quit_vesprano_at_menu
}

idle_kalidor() {
  tmux_start "${drive_vars[@]}" -- "$programs/kalidor"
  tmux_wait_for '^ {11}\(F10\) END$' 10
  measure "kalidor at its menu"
  tmux_keys F10
  tmux_wait_for '^Quit\?'
  tmux_keys y Enter
  tmux_wait_exit 10 >/dev/null
  tmux_stop
}

case "$which" in
  vesprano | torvalk | kalidor) "idle_$which" ;;
  all) idle_vesprano && idle_torvalk && idle_kalidor ;;
  *) e2e_fail "unknown program '$which'" ;;
esac
