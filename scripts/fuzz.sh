#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets with clang and libFuzzer (and AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz/ and fuzzes each for SECONDS (default 60), starting from a copy of its seed
# corpus. Stops with a non-zero status at the first crash; the crashing input is kept in the
# folder printed, ready to be added to tests/fuzz/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "usage: scripts/fuzz.sh [SECONDS]" >&2; exit 2; }

# clang and the libFuzzer runtime (Debian 12: libclang-rt-14-dev) besides what the build needs.
scripts/install-deps.sh clang libclang-rt-14-dev

build=build-fuzz
sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$sanitizers -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DFUZZ=ON -DWARNINGS_AS_ERRORS=OFF -DBUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_targets

export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
runs="$build/runs"
for corpus in tests/fuzz/*/; do
  target=$(basename "$corpus")
  fuzzer="$build/tests/${target}_fuzzer"
  [ -x "$fuzzer" ] || continue
  work="$runs/$target"
  rm -rf "$work/corpus"  # crashes of earlier runs stay
  mkdir -p "$work/corpus" "$work/crashes"
  cp "$corpus"/* "$work/corpus/"
  echo "== $target: fuzzing for $seconds s"
  if ! "$fuzzer" -max_total_time="$seconds" -artifact_prefix="$work/crashes/" \
      -print_final_stats=1 "$work/corpus" >"$work/log" 2>&1; then
    tail -n 40 "$work/log"
    echo "== $target: crash; input saved in $work/crashes/:"
    ls -l "$work/crashes/"
    exit 1
  fi
  grep -E '^(stat::number_of_executed_units|stat::new_units_added)' "$work/log" || true
done
echo "== no crash in any target"
