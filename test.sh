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
cd build
ctest --output-on-failure --timeout 600
