#!/usr/bin/env bash
# Reports the CPU time VESPRANO uses while it sits idle in a terminal (tmux): at its main menu, or
# with `field`, in the field editor on an empty record form. The terminal sleeps in the kernel
# until a key comes, so this should be 0 or a tick or two.
#
# Run from the repository: bench/idle_cpu.sh [PATH_TO_VESPRANO [SECONDS [menu|field]]]
#   e.g. bench/idle_cpu.sh build/bin/vesprano 5 field
# Needs tmux. Prints one line; exits non-zero only when the program could not be measured.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../tests/e2e/tmux_lib.sh
source "$top/tests/e2e/tmux_lib.sh"
# shellcheck source=../tests/e2e/drives_lib.sh
source "$top/tests/e2e/drives_lib.sh"
program=$(realpath "${1:-$top/build/bin/vesprano}")
seconds=${2:-5}
where=${3:-menu}

drives=$(e2e_temp_dir)/drives
make_test_drives "$drives"
cd "$drives"
tmux_start DRIVE_A="$drives/A" DRIVE_B="$drives/B" HANDOFF_DATABASE_NAME=TEST \
  HANDOFF_OPERATION_MODE=1 -- "$program"
tmux_wait_for 'WHICH ONE\?$' 10
if [ "$where" = field ]; then
  tmux_keys F1
  tmux_wait_for 'VESPRANO ADDING RECORD'
  place="in the field editor"
else
  place="at the main menu"
fi
pid=$(tmux_command_pid)

# utime + stime of a process, in clock ticks (fields 14 and 15 of /proc/PID/stat; the name in
# field 2 may hold blanks, so count from the ")" after it).
cpu_ticks() {
  local stat fields
  stat=$(cat "/proc/$1/stat")
  read -r -a fields <<< "${stat##*) }"
  echo $((fields[11] + fields[12]))
}

sleep 0.5  # let the first paint settle
before=$(cpu_ticks "$pid")
sleep "$seconds"
after=$(cpu_ticks "$pid")
ticks=$((after - before))
hertz=$(getconf CLK_TCK)
echo "vesprano idle $place for ${seconds} s: ${ticks} ticks of CPU" \
  "($((ticks * 1000 / hertz)) ms user + system)"

if [ "$where" = field ]; then
  tmux_keys F10
  tmux_wait_for 'Are you sure you want to quit'
  tmux_keys y
  tmux_wait_for 'WHICH ONE\?$'
fi
tmux_keys F10
tmux_wait_for '^Quit\?$'
tmux_keys y Enter
tmux_wait_exit 10 >/dev/null
