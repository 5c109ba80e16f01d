#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds everything in Release (-O3) with GCC and with Clang, every warning an error, into
# build-release-gcc/ and build-release-clang/, and runs the unit tests of each: what a
# distribution's optimised build meets. Installs clang with the project's install script when it
# is missing. JOBS sets how many compilers and tests run at once (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
[[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "release_builds: JOBS must be a number of jobs, not '$jobs'" >&2; exit 2; }
scripts/install-deps.sh clang
for build in gcc:g++ clang:clang++; do
  folder=build-release-${build%%:*}
  cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="${build#*:}" \
    -DWARNINGS_AS_ERRORS=ON >/dev/null
  cmake --build "$folder" -j "$jobs"
  ctest --test-dir "$folder" -L unit -j "$jobs" --output-on-failure
done
