#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The stress run of scripts/lock_stress.sh in small: 100 records added at once by four importers
# and VESPRANO by keys (in tmux), each there once, the database consistent at every check.
# Usage: lock_stress_test.sh PATH_TO_VESPRANO (kalidor beside it)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec bash "$here/../../scripts/lock_stress.sh" 100 "$1"
