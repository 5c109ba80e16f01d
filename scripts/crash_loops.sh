#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the crash and power-loss loops with many more power-loss states per stop than ./test does.
# Usage: scripts/crash_loops.sh [SEEDS]   (default 200). Builds build/ first.
set -euo pipefail
cd "$(dirname "$0")/.."
seeds=${1:-200}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
status=0
for tests in build/tests/*_tests; do
  POWER_LOSS_SEEDS=$seeds "$tests" --gtest_filter='*Crash*:*PowerLoss*' --gtest_brief=1 || status=1
done
exit $status
