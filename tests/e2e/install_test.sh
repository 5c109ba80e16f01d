#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The installed programs: `cmake --install` puts vesprano, torvalk and kalidor side by side in
# PREFIX/bin, and VESPRANO started from there hands over to TORVALK and to KALIDOR in that
# folder, not in the build folder.
# Usage: install_test.sh PATH_TO_VESPRANO (in BUILD/bin)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
source "$here/installed_lib.sh"
build=$(cd "$(dirname "$(realpath "$1")")/.." && pwd)
prefix=$(e2e_temp_dir)/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
expect_programs_find_each_other "$prefix/bin"
echo "PASS"
