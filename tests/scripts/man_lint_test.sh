#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual pages pass a checker without a word: `groff -man -ww -z` (every warning on) or
# `mandoc -Tlint` (errors, warnings and style). Any message, or a failing status, fails the test.
# Usage: man_lint_test.sh groff|mandoc PAGE ...
set -euo pipefail
checker=$1
shift
case "$checker" in
  groff) command=(groff -man -ww -z) ;;
  mandoc) command=(mandoc -Tlint) ;;
  *)
    echo "usage: man_lint_test.sh groff|mandoc PAGE ..." >&2
    exit 2
    ;;
esac
failed=0
for page in "$@"; do
  [ -s "$page" ] || { echo "FAIL: $page is missing or empty" >&2; failed=1; continue; }
  status=0
  messages=$("${command[@]}" "$page" 2>&1) || status=$?
  if [ "$status" != 0 ] || [ -n "$messages" ]; then
    echo "FAIL: $checker on $page (status $status):" >&2
    echo "$messages" >&2
    failed=1
  fi
done
[ "$failed" = 0 ] && echo "PASS"
exit "$failed"
