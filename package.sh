#!/usr/bin/env bash
# Builds the Debian package zandari_<version>_<arch>.deb in build-pkg and prints its path as the
# last line. Installs what building needs (apt-get, with sudo when not run as root); no display
# needed. Install the result with: apt-get install ./build-pkg/zandari_*.deb
set -euo pipefail
cd "$(dirname "$0")"
source scripts/prepare.sh
# dpkg-shlibdeps (dpkg-dev) and file: CPack computes the package's Depends with them.
zandari_install "${zandari_packages[@]}" dpkg-dev file
# The package's folders and files get the usual modes whatever the caller's umask.
umask 022
zandari_build build-pkg -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF
rm -f build-pkg/zandari_*.deb
(cd build-pkg && cpack -G DEB)
shopt -s nullglob
debs=(build-pkg/zandari_*.deb)
if [ "${#debs[@]}" -ne 1 ]; then
  echo "package.sh: expected one zandari_*.deb in build-pkg, found ${#debs[@]}" >&2
  exit 1
fi
echo "$PWD/${debs[0]}"
