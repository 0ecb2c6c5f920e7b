#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (offscreen: no X server needed).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/prepare.sh
zandari_install "${zandari_packages[@]}" "${zandari_test_packages[@]}"
zandari_build build
# The fuzz targets: built with clang (libFuzzer, address and undefined-behaviour sanitizers),
# each run for a short, fixed number of inputs over its seed corpus.
CXX=clang++ cmake -S fuzz -B build-fuzz >/dev/null
cmake --build build-fuzz -j"$(nproc)"
(cd build-fuzz && ctest --output-on-failure --timeout 600)
status=0
(cd build && ctest --output-on-failure --timeout 600) || status=1

# The Debian package: package.sh builds it in build-pkg and prints its path last; the check looks
# at its contents, Depends and lintian's verdict, and starts the unpacked program.
package_log=$(mktemp)
if ./package.sh | tee "$package_log" && deb=$(tail -n 1 "$package_log") &&
   bash tests/app/package_check.sh "$deb"; then
  echo "package: 1 passed, 0 failed"
else
  echo "package: 0 passed, 1 failed"
  status=1
fi
rm -f "$package_log"
exit $status
