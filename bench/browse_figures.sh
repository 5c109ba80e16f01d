#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The figures of KALIDOR's browse, as whole processes: opening a browse of the 9,999 records of
# BIG (`kalidor browse BIG` from its start to its first screen) beside VESPRANO's start-up on the
# same database (to its menu), interleaved rounds in a pseudo-terminal (bench/pty_run.c); the
# frames and bytes one PgDn sends to the terminal (tmux, the program under strace); the CPU the
# browse uses while it waits, watching its drive folder.
#
# Run from the repository: bench/browse_figures.sh [BUILD_FOLDER [IDLE_SECONDS [ROUNDS]]]
# Needs tmux and strace, and build/bench's tools (the bench_run_tools target). Prints one line per
# figure: "figure|measured|reference / target|verdict". Exits non-zero only when a figure could
# not be measured.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../tests/e2e/tmux_lib.sh
source "$top/tests/e2e/tmux_lib.sh"
build=$(realpath "${1:-$top/build}")
idle_seconds=${2:-5}
rounds=${3:-30}
bin=$build/bin
tools=$build/bench
hertz=$(getconf CLK_TCK)

work=$(e2e_temp_dir)
drives=$work/drives
mkdir -p "$drives/A" "$drives/B"
"$tools/make_bench_database" "$drives/B" >/dev/null
export DRIVE_A=$drives/A DRIVE_B=$drives/B TERM=xterm-256color
records=$(($(stat -c %s "$drives/B/BIG.INX") / 30 - 1))  # 13 fields: 30 bytes an entry

verdict() { if awk "BEGIN { exit !($1) }"; then echo OK; else echo MISSED; fi; }
calc() { awk "BEGIN { printf \"$1\", $2 }"; }
median_ms() {
  sort -n "$1" |
    awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f", m / 1e6 }'
}

# ---- Opening the browse beside VESPRANO's start-up, interleaved --------------------------------
open_browse() { "$tools/pty_run" -p -w "RECORD 1 OF $records" -- "$bin/kalidor" browse BIG; }
open_vesprano() {
  HANDOFF_DATABASE_NAME=BIG HANDOFF_OPERATION_MODE=1 "$tools/pty_run" -p -w 'WHICH ONE?' -- \
    "$bin/vesprano"
}
: > "$work/browse.times"
: > "$work/vesprano.times"
for ((round = 1; round <= rounds; round++)); do
  for job in $(printf '%s\n' browse vesprano | shuf); do
    "open_$job" | awk '{ print $1 }' >> "$work/$job.times"
  done
done
browse_ms=$(median_ms "$work/browse.times")
vesprano_ms=$(median_ms "$work/vesprano.times")
echo "opening a browse of $records records|$(calc %.2f "$browse_ms") ms = $(calc %.2f "$browse_ms / $vesprano_ms")x|VESPRANO's start-up on it $(calc %.2f "$vesprano_ms") ms; <= 1x|$(verdict "$browse_ms <= $vesprano_ms")"

# ---- One PgDn: the writes and bytes it sends ---------------------------------------------------
trace=$work/browse.trace
tmux_start DRIVE_A="$DRIVE_A" DRIVE_B="$DRIVE_B" -- \
  strace -qq -e trace=write -e signal=none -s 0 -o "$trace" "$bin/kalidor" browse BIG
tmux_wait_for "RECORD 1 OF $records" 10
sleep 0.3
first_paint=$(awk -F'= ' '/^write\(1,/ { n++; if (n == 1) print $NF }' "$trace")
before=$(grep -c '^write(1,' "$trace" || true)
tmux_keys NPage
tmux_wait_for "RECORD 22 OF $records"
sleep 0.3
# Writes of nothing only ask whether the terminal is still there; they send no byte.
frames=$(awk -v skip="$before" '/^write\(1,/ { n++; if (n > skip && $NF > 0) f++ } END { print f + 0 }' "$trace")
bytes=$(awk -F'= ' -v skip="$before" '/^write\(1,/ { n++; if (n > skip) b += $NF } END { print b + 0 }' "$trace")
echo "browse: one PgDn|$frames frame, $bytes B|1 frame of at most one screen ($first_paint B, the first paint)|$(verdict "$frames <= 1 && $bytes <= $first_paint")"

# ---- The CPU while it waits, its drive folder watched ------------------------------------------
cpu_ticks() {
  local stat fields
  stat=$(cat "/proc/$1/stat")
  read -r -a fields <<< "${stat##*) }"
  echo $((fields[11] + fields[12]))
}
tmux_keys Escape
tmux_wait_exit 10 >/dev/null
tmux_stop
tmux_start DRIVE_A="$DRIVE_A" DRIVE_B="$DRIVE_B" -- "$bin/kalidor" browse BIG
tmux_wait_for "RECORD 1 OF $records" 10
pid=$(tmux_command_pid)
sleep 0.5
before=$(cpu_ticks "$pid")
sleep "$idle_seconds"
ticks=$(($(cpu_ticks "$pid") - before))
window=$((idle_seconds * hertz))
echo "CPU waiting: kalidor at the browse|$ticks ticks in $idle_seconds s|0 ticks (< 1% = $((window / 100)) of $window)|$(verdict "$ticks == 0 || $ticks * 100 < $window")"
tmux_keys Escape
tmux_wait_exit 10 >/dev/null
tmux_stop
