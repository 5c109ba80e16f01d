#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What `cmake --install --strip` puts into an empty prefix, and nothing else: the three programs
# in bin, stripped; the manual pages in share/man/man1 and man5, compressed as gzip -9n does it
# (no name or time in the header, the most compression); KALIDOR's bash completion in
# share/bash-completion/completions; the README, the licence, the copyright file in the
# machine-readable form (the licence's holders and text), the changelog (compressed alike) and
# the sample database CLIENTS (consistent, as KALIDOR checks it) in share/doc/vesprano. The
# installed programs answer --version with the project's version and --help without a terminal.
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
share/doc/vesprano/changelog.gz
share/doc/vesprano/copyright
share/doc/vesprano/examples/CLIENTS.DTA
share/doc/vesprano/examples/CLIENTS.HDR
share/doc/vesprano/examples/CLIENTS.INX
share/man/man1/kalidor.1.gz
share/man/man1/torvalk.1.gz
share/man/man1/vesprano.1.gz
share/man/man5/database.5.gz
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

# A compressed file as gzip -9n writes it: the gzip magic, deflate, no flags (so no file name), no
# time, and the mark of the most compression (2); its text is FILE's.
expect_gzip_9n() {
  local header
  header=$(od -An -tu1 -N9 "$1" | xargs)
  [ "$header" = "31 139 8 0 0 0 0 0 2" ] || fail "${1#"$prefix/"} is not as gzip -9n writes: $header"
  cmp -s <(gzip -dc "$1") "$2" || fail "${1#"$prefix/"} does not hold $2"
}
for page in man1/vesprano.1 man1/torvalk.1 man1/kalidor.1 man5/database.5; do
  expect_gzip_9n "$prefix/share/man/$page.gz" "$build/man/${page#*/}"
done
zcat "$prefix/share/man/man1/vesprano.1.gz" | grep -q "^\.TH VESPRANO 1 .*\"VESPRANO $PROJECT_VERSION\"" ||
  fail "vesprano(1) does not carry the version: $(zcat "$prefix/share/man/man1/vesprano.1.gz" | head -n 1)"
expect_gzip_9n "$prefix/share/doc/vesprano/changelog.gz" "$build/package-docs/changelog"

# The copyright file: the machine-readable form, for every file, with the holders and the text of
# LICENSE (each line indented by a blank, an empty line as " .").
copyright=$prefix/share/doc/vesprano/copyright
[ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "copyright is not in the machine-readable form: $(head -n 1 "$copyright")"
grep -qx 'Files: \*' "$copyright" || fail "copyright has no paragraph for every file"
holders=$(sed -n 's/^Copyright (c) //p' "$top/LICENSE")
grep -qxF "Copyright: $holders" "$copyright" || fail "copyright does not name $holders"
licence=$(sed -n '/^License: /,$p' "$copyright")
[ "$(head -n 1 <<<"$licence")" = "License: Expat" ] || fail "copyright's licence: $(head -n 1 <<<"$licence")"
[ "$(tail -n +2 <<<"$licence" | sed 's/^ //; s/^\.$//')" = "$(sed -n '/^Permission/,$p' "$top/LICENSE")" ] ||
  fail "copyright does not hold the text of LICENSE"

# The sample, copied as a user would, is a consistent database.
mkdir -p "$work/drives/A" "$work/drives/B"
cp "$prefix/share/doc/vesprano/examples/"CLIENTS.* "$work/drives/B/"
checked=$(DRIVE_A="$work/drives/A" DRIVE_B="$work/drives/B" "$prefix/bin/kalidor" check CLIENTS) ||
  fail "kalidor check of the sample: $checked"
[[ $checked =~ ^B:CLIENTS:\ [0-9]+\ records,\ consistent$ ]] || fail "the sample: $checked"
echo "PASS"
