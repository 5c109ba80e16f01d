#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The command line of VESPRANO and TORVALK, with no terminal anywhere (standard input from
# /dev/null, output into files): --version prints the project's version, --help a few lines that
# point to the manual, both with status 0; any other argument gives one line on standard error
# and status 2. Neither looks at the terminal: without one, a start that reached it would end
# with "standard input is not a terminal" and status 1. A full standard output is a failure.
# Usage: command_line_test.sh PATH_TO_VESPRANO (torvalk beside it); PROJECT_VERSION in the
# environment
set -euo pipefail
bin=$(dirname "$1")
: "${PROJECT_VERSION:?the project version is not set}"
out=$(mktemp -d "${TMPDIR:-/tmp}/command_line.XXXXXX")
trap 'rm -rf "$out"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs PROGRAM with the arguments, standard input from /dev/null; leaves $status, $out/stdout and
# $out/stderr.
start() {
  local program=$1
  shift
  status=0
  "$bin/$program" "$@" </dev/null >"$out/stdout" 2>"$out/stderr" || status=$?
}

for program in vesprano torvalk; do
  start "$program" --version
  [ "$status" = 0 ] || fail "$program --version: status $status: $(cat "$out/stderr")"
  [ "$(cat "$out/stdout")" = "$program $PROJECT_VERSION" ] ||
    fail "$program --version printed: $(cat "$out/stdout")"
  [ ! -s "$out/stderr" ] || fail "$program --version wrote to standard error"

  start "$program" --help
  [ "$status" = 0 ] || fail "$program --help: status $status: $(cat "$out/stderr")"
  head -n 1 "$out/stdout" | grep -q "^Usage: $program " || fail "$program --help: no usage line"
  for word in DRIVE_A DRIVE_B "man $program"; do
    grep -qF "$word" "$out/stdout" || fail "$program --help does not mention $word"
  done
  [ "$(wc -l <"$out/stdout")" -le 15 ] || fail "$program --help is more than a few lines"
  [ ! -s "$out/stderr" ] || fail "$program --help wrote to standard error"

  for argument in MAIL --bogus -x; do
    start "$program" "$argument"
    [ "$status" = 2 ] || fail "$program $argument: status $status"
    [ "$(wc -l <"$out/stderr")" = 1 ] || fail "$program $argument: $(cat "$out/stderr")"
    grep -qF -- "'$argument'" "$out/stderr" || fail "$program $argument: $(cat "$out/stderr")"
    [ ! -s "$out/stdout" ] || fail "$program $argument wrote to standard output"
  done

  status=0
  "$bin/$program" --version </dev/null >/dev/full 2>"$out/stderr" || status=$?
  [ "$status" = 1 ] || fail "$program --version >/dev/full: status $status"
  grep -q "^$program: write error: No space left on device$" "$out/stderr" ||
    fail "$program --version >/dev/full: $(cat "$out/stderr")"
done
echo "PASS"
