#!/usr/bin/env bash
# Prepares the drive folders A and B under the given folder, with the sample database CLIENTS on
# drive B unless a database is already there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
folder=${1:-drives}
mkdir -p "$folder/A" "$folder/B"
if ! ls "$folder/B" | grep -qi '\.hdr$'; then
  "$top/build/tools/make_sample_database" "$folder/B"
fi
