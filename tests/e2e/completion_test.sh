#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# KALIDOR's bash completion as bash runs it, without bash-completion around it: the commands and
# options of `kalidor --help`, the words of --format, --deleted and --order, the databases of
# both drives (A:NAME for drive A, also where bash splits words at ":"), and files where a
# command takes a FILE.
# Usage: completion_test.sh PATH_TO_VESPRANO (kalidor beside it)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
kalidor=$(dirname "$(realpath "$1")")/kalidor
work=$(mktemp -d "${TMPDIR:-/tmp}/completion.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# shellcheck disable=SC1091  # the completion of the source tree
source "$here/../../completion/kalidor.bash"
complete -p kalidor | grep -q -- '-F _kalidor' || fail "no completion is set up for kalidor"

mkdir -p "$work/A" "$work/B"
: >"$work/B/MAIL.HDR"
: >"$work/B/people.hdr"
: >"$work/B/NOTES.TXT"
: >"$work/A/CLEAN.HDR"
: >"$work/contacts.csv"
export DRIVE_A=$work/A DRIVE_B=$work/B
cd "$work"

# The completions of LINE (the cursor at its end), one line, in their order.
completions() {
  COMP_LINE="$1"
  COMP_POINT=${#1}
  COMPREPLY=()
  _kalidor
  echo "${COMPREPLY[*]}"
}

while IFS='|' read -r line expected; do
  [ -n "$line" ] || continue
  line=${line//KALIDOR/$kalidor}
  actual=$(completions "$line")
  [ "$actual" = "$expected" ] || fail "'$line': '$actual', not '$expected'"
done <<'CASES'
KALIDOR |browse check create delete export import index info list move purge restructure sample sort split
KALIDOR i|import index info
KALIDOR export MAIL --fo|--format
KALIDOR export MAIL --format |csv tsv jsonl
KALIDOR export MAIL --deleted s|skip
KALIDOR export --order |index data
KALIDOR info |MAIL people A:CLEAN
KALIDOR -q check p|people
KALIDOR move A:|CLEAN
KALIDOR move A:CLEAN |MAIL people A:CLEAN
KALIDOR import MAIL cont|contacts.csv
KALIDOR create NEW --from c|contacts.csv
KALIDOR list |A: B:
KALIDOR sort MAIL |
CASES

# Where ":" does not split words, the whole word comes back.
COMP_WORDBREAKS=${COMP_WORDBREAKS//:/}
[ "$(completions "$kalidor move A:")" = "A:CLEAN" ] || fail "without ':' as a word break"

# Every option of --help is offered.
for option in --wait --quiet --replace --from --dry-run --ignore-extra --cut --fields --where \
  --deleted --order --format --no-header --help --version; do
  [[ " $(completions "$kalidor check MAIL --") " == *" $option "* ]] || fail "$option is not offered"
done
echo "PASS"
