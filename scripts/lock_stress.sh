#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Readers beside the writers of one database: four processes import records in small batches
# through `kalidor import --wait`, while VESPRANO, in a tmux window, adds records by keys in
# sessions of a few records each (waiting at its in-use screen while an import holds the
# database), and four readers export the database over and over with `kalidor export` (no
# --wait: a reader is never refused, it waits out a save at most). Every export must succeed and
# show a consistent database (export refuses one that is not), each record once, and never fewer
# records than the reader's export before (0 records lost). At the end every record is there
# exactly once and the final check counts them all. The whole run is bounded in time.
#
# Run from the repository: scripts/lock_stress.sh [RECORDS [PATH_TO_VESPRANO [SECONDS]]]
#   RECORDS (default 1000, a multiple of 20): a fifth of them by VESPRANO, the rest imported.
#   kalidor is taken from beside VESPRANO. SECONDS (default 600): the most the run may take.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
records=${1:-1000}
deadline=$((SECONDS + ${3:-600}))
source "$top/tests/e2e/tmux_lib.sh"
e2e_use_program "${2:-$top/build/bin/vesprano}"
kalidor=$(dirname "$e2e_program")/kalidor
[ $((records % 20)) = 0 ] || e2e_fail "RECORDS must be a multiple of 20"
export DRIVE_A="$e2e_drives/A" DRIVE_B="$e2e_drives/B"

by_keys=$((records / 5))
per_importer=$(((records - by_keys) / 4))
batch=5
per_session=5
"$kalidor" create STRESS ID:8 WHO:4 >/dev/null

# Importer P adds records IP00001, IP00002, ... in batches.
importer() {
  local p=$1 n=1 row
  while [ "$n" -le "$per_importer" ]; do
    {
      echo "ID,WHO"
      for ((row = 0; row < batch && n + row <= per_importer; row++)); do
        printf 'I%d%05d,IMP%d\n' "$p" $((n + row)) "$p"
      done
    } | "$kalidor" import --wait STRESS - >/dev/null || { echo "importer $p failed" >&2; exit 1; }
    n=$((n + batch))
  done
}

# Exports the database until the file `done` appears: each export succeeds, holds every record
# once, and holds no fewer than the one before it. Writes how many exports it made to reader.R.
reader() {
  local r=$1 out=$e2e_drives/export.$1 rows count last=0 exports=0
  while [ ! -e "$e2e_drives/done" ]; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "reader $r: out of time" >&2; exit 1; }
    "$kalidor" export STRESS >"$out" 2>"$out.err" ||
      { echo "reader $r: export failed: $(cat "$out.err")" >&2; exit 1; }
    rows=$(tail -n +2 "$out" | cut -d, -f1 | tr -d '\r' | sed 's/ *$//')
    if [ -n "$rows" ]; then
      [ -z "$(sort <<<"$rows" | uniq -d)" ] || { echo "reader $r: a record twice" >&2; exit 1; }
      grep -qvxE 'I[1-4][0-9]{5}|V[0-9]{5}' <<<"$rows" &&
        { echo "reader $r: a record that was never added" >&2; exit 1; }
    fi
    count=$(grep -c . <<<"$rows" || true)
    [ "$count" -ge "$last" ] || { echo "reader $r: $last records, then $count" >&2; exit 1; }
    last=$count
    exports=$((exports + 1))
  done
  echo "$exports" >"$e2e_drives/reader.$r"
}

pids=()
for p in 1 2 3 4; do
  importer "$p" &
  pids+=($!)
done
readers=()
for r in 1 2 3 4; do
  reader "$r" &
  readers+=($!)
done

# VESPRANO adds records V00001, V00002, ... by keys, a few per session.
added=0
while [ "$added" -lt "$by_keys" ]; do
  [ "$SECONDS" -lt "$deadline" ] || e2e_fail "out of time after $added records by keys"
  tmux_start_watched DRIVE_A="$DRIVE_A" DRIVE_B="$DRIVE_B" HANDOFF_DATABASE_NAME=STRESS \
    HANDOFF_OPERATION_MODE=1 -- "$e2e_program"
  tmux_wait_for '^ {29}MAIN MENU$|^Database in use by another program$' 30
  while e2e_screen_matches '^Database in use by another program$'; do
    tmux_keys x
    tmux_wait_for '^ {29}MAIN MENU$|^Database in use by another program$' 30
  done
  tmux_keys F1
  tmux_wait_for 'VESPRANO ADDING RECORD # [0-9]+$' 10
  number=$(tmux_screen | grep -oE 'ADDING RECORD # [0-9]+' | grep -oE '[0-9]+$')
  for ((i = 0; i < per_session && added < by_keys; i++)); do
    added=$((added + 1))
    tmux_text "$(printf 'V%05d' "$added")"
    tmux_keys Enter
    tmux_text VES
    tmux_keys Enter
    tmux_wait_for '^ {9}Are all fields correct\? \(Y/N\)$' 10
    tmux_keys y
    number=$((number + 1))
    tmux_wait_for "VESPRANO ADDING RECORD # $number\$" 10
  done
  tmux_keys F10
  tmux_wait_for '^ {9}Are you sure you want to quit\? \(Y/N\)$' 10
  tmux_keys y
  tmux_wait_for '^ {29}MAIN MENU$' 10
  tmux_keys F10 y Enter
  tmux_wait_for '^EXITED 0$' 10
  tmux_stop
done

for pid in "${pids[@]}"; do wait "$pid" || e2e_fail "an importer failed"; done
touch "$e2e_drives/done"
for pid in "${readers[@]}"; do wait "$pid" || e2e_fail "a reader failed"; done
exports=$(($(cat "$e2e_drives"/reader.* | paste -sd+)))

check=$("$kalidor" check STRESS)
[ "$check" = "B:STRESS: $records records, consistent" ] || e2e_fail "final check: $check"
"$kalidor" export STRESS > "$e2e_drives/all.csv"
ids=$(tail -n +2 "$e2e_drives/all.csv" | cut -d, -f1 | tr -d '\r' | sed 's/ *$//')
[ "$(sort <<< "$ids" | uniq -d)" = "" ] || e2e_fail "records there twice: $(sort <<< "$ids" | uniq -d | head)"
expected=$(
  for ((n = 1; n <= by_keys; n++)); do printf 'V%05d\n' "$n"; done
  for p in 1 2 3 4; do
    for ((n = 1; n <= per_importer; n++)); do printf 'I%d%05d\n' "$p" "$n"; done
  done
)
[ "$(sort <<< "$ids")" = "$(sort <<< "$expected")" ] || e2e_fail "the records are not the ones added"
echo "$records records added by four importers and VESPRANO, each there once, beside $exports" \
  "exports by four readers, each consistent, none losing a record; $check"
