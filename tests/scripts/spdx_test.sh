#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/spdx.sh in a small repository of its own: --check lists the source files, scripts and
# manual pages without the licence line (tracked or new, not ignored) and exits 1; --fix puts the
# line first in each file's own comment syntax, after a "#!" line, keeps the file's mode, leaves
# documentation and data alone and adds nothing a second time.
# Usage: spdx_test.sh PATH_TO_SPDX_SH
set -euo pipefail
spdx=$(realpath "$1")
repo=$(mktemp -d "${TMPDIR:-/tmp}/spdx.XXXXXX")
trap 'rm -rf "$repo"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
cd "$repo"
git init -q .
mkdir -p scripts src man seeds build
cp "$spdx" scripts/spdx.sh
printf '#include "b.h"\n' >src/a.cpp
printf '#pragma once\n' >src/b.h
printf '// SPDX-License-Identifier: MIT\n// Tagged already.\n' >src/tagged.cpp
printf '#!/usr/bin/env bash\necho c\n' >src/c.sh
printf 'project(x)\n' >CMakeLists.txt
printf 'set(y 1)\n' >src/rules.cmake
printf '.TH PAGE 1\n' >man/page.1
printf '.TH PAGE 5 @VERSION@\n' >man/page.5.in
printf '#!/bin/sh\necho run\n' >run
chmod 755 run src/c.sh
printf '#!not a script, a fuzz seed\n' >seeds/seed
printf '# Notes\n' >README.md
printf 'int ignored;\n' >build/ignored.cpp
printf '/build/\n' >.gitignore
git add src/a.cpp src/c.sh CMakeLists.txt run  # the others are new files
# scripts/spdx.sh itself is new, and carries its line already.
expected=$(printf '%s\n' CMakeLists.txt man/page.1 man/page.5.in run src/a.cpp src/b.h src/c.sh \
  src/rules.cmake)

status=0
listed=$(scripts/spdx.sh --check | sort) || status=$?
[ "$status" = 1 ] || fail "--check with files to tag: status $status"
[ "$listed" = "$expected" ] || fail "--check listed: $listed"

scripts/spdx.sh --fix
first_lines() { head -n "$1" "$2" | paste -sd '|'; }
while IFS='|' read -r file count lines; do
  [ "$(first_lines "$count" "$file")" = "$lines" ] || fail "$file begins: $(first_lines "$count" "$file")"
done <<'CASES'
src/a.cpp|2|// SPDX-License-Identifier: MIT|#include "b.h"
src/b.h|2|// SPDX-License-Identifier: MIT|#pragma once
src/tagged.cpp|2|// SPDX-License-Identifier: MIT|// Tagged already.
src/c.sh|3|#!/usr/bin/env bash|# SPDX-License-Identifier: MIT|echo c
CMakeLists.txt|2|# SPDX-License-Identifier: MIT|project(x)
src/rules.cmake|2|# SPDX-License-Identifier: MIT|set(y 1)
man/page.1|2|.\" SPDX-License-Identifier: MIT|.TH PAGE 1
man/page.5.in|2|.\" SPDX-License-Identifier: MIT|.TH PAGE 5 @VERSION@
run|3|#!/bin/sh|# SPDX-License-Identifier: MIT|echo run
seeds/seed|1|#!not a script, a fuzz seed
README.md|1|# Notes
build/ignored.cpp|1|int ignored;
CASES
[ -x run ] && [ -x src/c.sh ] || fail "--fix lost the executable mode"
[ "$(stat -c %a src/a.cpp)" = "$(stat -c %a README.md)" ] || fail "--fix changed a file's mode"

before=$(cat src/*.cpp src/c.sh run)
scripts/spdx.sh --fix
[ "$(cat src/*.cpp src/c.sh run)" = "$before" ] || fail "a second --fix changed the files"
scripts/spdx.sh --check || fail "--check after --fix: status $?"

# Files named on the command line: only those, from the current folder.
printf 'int named;\n' >src/named.cpp
[ "$(cd src && "$repo/scripts/spdx.sh" --check named.cpp a.cpp)" = named.cpp ] ||
  fail "--check of named files"
status=0
scripts/spdx.sh --bogus 2>/dev/null || status=$?
[ "$status" = 2 ] || fail "an unknown mode: status $status"
echo "PASS"
