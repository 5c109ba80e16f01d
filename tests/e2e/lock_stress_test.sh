#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The stress run of scripts/lock_stress.sh in small: 100 records added at once by four importers
# and VESPRANO by keys (in tmux) beside four readers exporting, each record there once, every
# export consistent and none losing a record, within 100 seconds.
# Usage: lock_stress_test.sh PATH_TO_VESPRANO (kalidor beside it)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec bash "$here/../../scripts/lock_stress.sh" 100 "$1" 100
