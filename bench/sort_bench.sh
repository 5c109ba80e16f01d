#!/usr/bin/env bash
# Sorting 9999 records: `kalidor sort` (reading the three files, sorting, writing the new index
# durably) against `sort` of the same 9999 keys, in the same run, best of several rounds.
#
# Run from the repository: bench/sort_bench.sh [PATH_TO_KALIDOR [ROUNDS]]
#   e.g. bench/sort_bench.sh build/bin/kalidor 5
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kalidor=$(realpath "${1:-$top/build/bin/kalidor}")
rounds=${2:-5}
work=$(mktemp -d "${TMPDIR:-/tmp}/sort-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/A" "$work/B"
export DRIVE_A="$work/A" DRIVE_B="$work/B"

# 9999 rows of pseudo-random names (a fixed seed, so every run sorts the same keys).
awk 'BEGIN {
  srand(42); print "NAME,CITY"
  for (i = 1; i <= 9999; i++) {
    name = ""
    for (j = 0; j < 12; j++) name = name sprintf("%c", (rand() < 0.5 ? 65 : 97) + int(rand() * 26))
    print name ",CITY" i
  }
}' > "$work/B/ROWS.CSV"
cut -d, -f1 "$work/B/ROWS.CSV" | tail -n +2 > "$work/keys.txt"

"$kalidor" create BENCH NAME:20 CITY:15 >/dev/null
"$kalidor" import BENCH ROWS.CSV >/dev/null
index_copy="$work/BENCH.INX.unsorted"
cp "$work/B/BENCH.INX" "$index_copy"

# Wall-clock seconds of one command.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
best() { sort -g | head -n 1; }

kalidor_times=() sort_times=()
for ((round = 1; round <= rounds; round++)); do
  cp "$index_copy" "$work/B/BENCH.INX"
  kalidor_times+=("$(seconds "$kalidor" sort BENCH NAME)")
  sort_times+=("$(seconds env LC_ALL=C sort -s -o "$work/sorted.txt" "$work/keys.txt")")
done
"$kalidor" check BENCH >/dev/null || { echo "the sorted database is not consistent" >&2; exit 1; }
"$kalidor" export BENCH | tail -n +2 | cut -d, -f1 | tr -d '\r' | cmp -s - "$work/sorted.txt" ||
  { echo "kalidor's order differs from sort's" >&2; exit 1; }
printf 'kalidor sort of 9999 records: %.4f s (best of %d, with fsync)\n' \
  "$(printf '%s\n' "${kalidor_times[@]}" | best)" "$rounds"
printf 'sort of the same 9999 keys:   %.4f s (best of %d)\n' \
  "$(printf '%s\n' "${sort_times[@]}" | best)" "$rounds"
