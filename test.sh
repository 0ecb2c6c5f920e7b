#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (offscreen: no X server needed).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/prepare.sh
zandari_install "${zandari_packages[@]}"
zandari_build build
cd build
ctest --output-on-failure --timeout 600
