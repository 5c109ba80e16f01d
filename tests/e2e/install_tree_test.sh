#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What `cmake --install --strip` puts into an empty prefix, and nothing else: the three programs
# in bin, stripped; the manual pages in share/man/man1 and man5; KALIDOR's bash completion in
# share/bash-completion/completions; the README, the licence and the
# sample database CLIENTS (consistent, as KALIDOR checks it) in share/doc/vesprano. The installed
# programs answer --version with the project's version and --help without a terminal.
# Usage: install_tree_test.sh PATH_TO_VESPRANO (in BUILD/bin); PROJECT_VERSION in the environment
set -euo pipefail
: "${PROJECT_VERSION:?the project version is not set}"
build=$(cd "$(dirname "$(realpath "$1")")/.." && pwd)
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/install_tree.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" --strip >/dev/null

expected=$(sort <<'TREE'
bin/kalidor
bin/torvalk
bin/vesprano
share/bash-completion/completions/kalidor
share/doc/vesprano/LICENSE
share/doc/vesprano/README.md
share/doc/vesprano/examples/CLIENTS.DTA
share/doc/vesprano/examples/CLIENTS.HDR
share/doc/vesprano/examples/CLIENTS.INX
share/man/man1/kalidor.1
share/man/man1/torvalk.1
share/man/man1/vesprano.1
share/man/man5/database.5
TREE
)
actual=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort)
[ "$actual" = "$expected" ] || fail "the installed tree differs:
$(diff <(echo "$expected") <(echo "$actual"))"

for name in vesprano torvalk kalidor; do
  readelf -S "$prefix/bin/$name" | grep -q '\.symtab' && fail "bin/$name is not stripped"
done
for name in vesprano torvalk kalidor; do
  version=$("$prefix/bin/$name" --version </dev/null) || fail "$name --version failed"
  [ "$version" = "$name $PROJECT_VERSION" ] || fail "installed $name --version: $version"
  "$prefix/bin/$name" --help </dev/null >/dev/null || fail "installed $name --help failed"
done
cmp -s "$prefix/share/doc/vesprano/LICENSE" "$top/LICENSE" || fail "the licence differs"
cmp -s "$prefix/share/doc/vesprano/README.md" "$top/README.md" || fail "the README differs"
grep -q "^\.TH VESPRANO 1 .*\"VESPRANO $PROJECT_VERSION\"" "$prefix/share/man/man1/vesprano.1" ||
  fail "vesprano(1) does not carry the version: $(head -n 1 "$prefix/share/man/man1/vesprano.1")"

# The sample, copied as a user would, is a consistent database.
mkdir -p "$work/drives/A" "$work/drives/B"
cp "$prefix/share/doc/vesprano/examples/"CLIENTS.* "$work/drives/B/"
checked=$(DRIVE_A="$work/drives/A" DRIVE_B="$work/drives/B" "$prefix/bin/kalidor" check CLIENTS) ||
  fail "kalidor check of the sample: $checked"
[[ $checked =~ ^B:CLIENTS:\ [0-9]+\ records,\ consistent$ ]] || fail "the sample: $checked"
echo "PASS"
