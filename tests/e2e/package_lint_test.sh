#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package of the build (cpack -G DEB) as a distribution's tools check it: lintian
# reports no error and no warning (needs lintian, and dpkg-shlibdeps for cpack).
# Usage: package_lint_test.sh PATH_TO_VESPRANO (in BUILD/bin); CPACK_COMMAND in the environment
set -euo pipefail
: "${CPACK_COMMAND:?the cpack command is not set}"
build=$(cd "$(dirname "$(realpath "$1")")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/package_lint.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$CPACK_COMMAND" -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
packages=("$work/package/"*.deb)
[ ${#packages[@]} = 1 ] && [ -f "${packages[0]}" ] || fail "cpack made: ${packages[*]}"
# lintian itself fails on an error; a warning is found in what it prints.
lintian "${packages[0]}" >"$work/lintian.out" 2>"$work/lintian.err" ||
  fail "lintian: $(cat "$work/lintian.out" "$work/lintian.err")"
if grep -E '^[EW]: ' "$work/lintian.out"; then
  fail "lintian reports errors or warnings"
fi
echo "PASS"
