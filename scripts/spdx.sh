#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Keeps the licence line "SPDX-License-Identifier: MIT" at the top of every source file, script,
# CMake file and manual page of the repository (tracked files and new ones git does not ignore).
#   --check  lists the files without the line and exits 1 when there is any
#   --fix    adds the line as the first comment line: "//" in C and C++, "#" in shell and CMake
#            (after a "#!" line), '.\"' in manual pages
# Usage: scripts/spdx.sh --check|--fix [FILE ...]   (FILEs instead of the whole repository)
set -euo pipefail
readonly tag='SPDX-License-Identifier: MIT'

# The comment that starts the licence line in FILE, or nothing for a file that carries none
# (documentation, data such as the fuzz seeds, configuration).
comment_of() {
  case "$1" in
    *.cpp | *.c | *.h) echo '//' ;;
    *.sh | *CMakeLists.txt | *.cmake) echo '#' ;;
    *.[1-8] | *.[1-8].in) echo '.\"' ;;
    *) if [ -x "$1" ] && [ "$(head -c 2 "$1")" = '#!' ]; then echo '#'; fi ;;
  esac
}

# Whether FILE carries the line, as a comment COMMENT of its own, among its first three lines.
has_line() { head -n 3 "$1" | grep -qxF "$2 $tag"; }

# Puts the line into FILE as its first line, or its second behind a "#!" line.
add_line() {
  local file=$1 line="$2 $tag" temporary
  temporary=$(mktemp "$file.XXXXXX")
  if [ "$(head -c 2 "$file")" = '#!' ]; then
    { head -n 1 "$file"; printf '%s\n' "$line"; tail -n +2 "$file"; } >"$temporary"
  else
    { printf '%s\n' "$line"; cat "$file"; } >"$temporary"
  fi
  chmod --reference="$file" "$temporary"
  mv "$temporary" "$file"
}

mode=${1:-}
case "$mode" in
  --check | --fix) shift ;;
  *)
    echo "usage: scripts/spdx.sh --check|--fix [FILE ...]" >&2
    exit 2
    ;;
esac
if [ $# -eq 0 ]; then
  cd "$(dirname "$0")/.."
  mapfile -t files < <(git ls-files --cached --others --exclude-standard)
else
  files=("$@")
fi

missing=0
for file in "${files[@]}"; do
  [ -f "$file" ] || continue
  comment=$(comment_of "$file")
  [ -n "$comment" ] || continue
  has_line "$file" "$comment" && continue
  if [ "$mode" = --fix ]; then
    add_line "$file" "$comment"
  else
    echo "$file"
    missing=1
  fi
done
[ "$mode" = --check ] && exit "$missing"
exit 0
