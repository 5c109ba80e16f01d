#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package of the build (cpack -G DEB): its control data names the package, the
# project's version, the maintainer, a description and the shared libraries the programs need
# (computed, with libc6 and the terminfo library among them; the C++ runtime is linked into the
# programs); its files are exactly what `cmake --install` installs, under /usr; its changelog's
# newest entry is the version, by the maintainer. Extracted with dpkg-deb -x into an empty folder,
# the programs run from there and find each other (needs tmux, dpkg-deb, and dpkg-shlibdeps for
# cpack).
# Usage: package_test.sh PATH_TO_VESPRANO (in BUILD/bin); PROJECT_VERSION and CPACK_COMMAND in the
# environment
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_lib.sh"
source "$here/installed_lib.sh"
: "${PROJECT_VERSION:?the project version is not set}"
: "${CPACK_COMMAND:?the cpack command is not set}"
build=$(cd "$(dirname "$(realpath "$1")")/.." && pwd)
work=$(e2e_temp_dir)

"$CPACK_COMMAND" -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  e2e_fail "cpack failed: $(cat "$work/cpack.log")"
packages=("$work/package/"*.deb)
[ ${#packages[@]} = 1 ] && [ -f "${packages[0]}" ] || e2e_fail "cpack made: ${packages[*]}"
deb=${packages[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vesprano ] || e2e_fail "Package: $(field Package)"
[ "$(field Version)" = "$PROJECT_VERSION" ] || e2e_fail "Version: $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
  e2e_fail "Architecture: $(field Architecture)"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || e2e_fail "Maintainer: $(field Maintainer)"
[ "$(field Description | wc -l)" -ge 2 ] || e2e_fail "Description: $(field Description)"
depends=$(field Depends)
for library in libc6 libtinfo6; do
  [[ ", $depends," == *", $library "* ]] || e2e_fail "Depends lacks $library: $depends"
done

# The files of the package are the installed files, under /usr.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
installed=$(cd "$work/prefix" && find . ! -type d | sed 's|^\./|usr/|' | sort)
packaged=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort)
[ "$packaged" = "$installed" ] || e2e_fail "the package holds other files than the install:
$(diff <(echo "$installed") <(echo "$packaged"))"
grep -qx 'usr/share/bash-completion/completions/kalidor' <<<"$packaged" ||
  e2e_fail "the package holds no bash completion for kalidor"

mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
for name in vesprano torvalk kalidor; do
  version=$("$work/root/usr/bin/$name" --version </dev/null) || e2e_fail "$name --version failed"
  [ "$version" = "$name $PROJECT_VERSION" ] || e2e_fail "packaged $name --version: $version"
done
# The changelog is one a Debian tool reads, its newest entry this version, by the maintainer.
gzip -dc "$work/root/usr/share/doc/vesprano/changelog.gz" >"$work/changelog"
entry() { dpkg-parsechangelog -l "$work/changelog" -S "$1"; }
[ "$(entry Version)" = "$PROJECT_VERSION" ] || e2e_fail "the changelog's newest entry: $(entry Version)"
[ "$(entry Maintainer)" = "$(field Maintainer)" ] || e2e_fail "the changelog's maintainer: $(entry Maintainer)"
expect_programs_find_each_other "$work/root/usr/bin"
echo "PASS"
