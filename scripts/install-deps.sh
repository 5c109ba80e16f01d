#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs, with apt-get, the packages the build and the tests need, and any packages named on
# the command line, when any is missing.
# Usage: scripts/install-deps.sh [PACKAGE ...]
set -euo pipefail
# groff-base and mandoc check the manual pages; dpkg-dev (dpkg-shlibdeps) and file let CPack
# compute the package's library dependencies; lintian checks the package.
packages=(g++ cmake ninja-build pkg-config libncurses-dev libgtest-dev libgmock-dev
          libbenchmark-dev tmux strace groff-base mandoc dpkg-dev file lintian "$@")
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
