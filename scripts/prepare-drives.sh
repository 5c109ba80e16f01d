#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Prepares the drive folders A and B under the given folder, with the sample database CLIENTS on
# drive B unless a database is already there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
folder=${1:-drives}
mkdir -p "$folder/A" "$folder/B"
if ! ls "$folder/B" | grep -qi '\.hdr$'; then
  DRIVE_A="$folder/A" DRIVE_B="$folder/B" "$top/build/bin/kalidor" sample >/dev/null
fi
