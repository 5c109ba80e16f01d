#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs VESPRANO's model test on N random sessions (default 10000) from seed FIRST (default 1):
# each session adds, modifies and displays records in the whole program, and its files must
# equal the model's byte for byte. A failing session prints its seed and what it did; replay it
# with scripts/model_test.sh 1 SEED.
set -euo pipefail
cd "$(dirname "$0")/.."
sessions=${1:-10000}
first=${2:-1}
[[ "$sessions" =~ ^[0-9]+$ && "$first" =~ ^[0-9]+$ ]] ||
  { echo "usage: scripts/model_test.sh [SESSIONS] [FIRST_SEED]" >&2; exit 2; }
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target entry_tests
VESPRANO_MODEL_SESSIONS=$sessions VESPRANO_MODEL_SEED=$first \
  build/tests/entry_tests --gtest_filter='ModelTest.*'
