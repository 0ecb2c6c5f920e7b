#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/prepare.sh
zandari_install "${zandari_packages[@]}"
zandari_build build

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: run this from a desktop session." >&2
  exit 2
fi
# The program finds the lesson collection itself (see the README); started from here, it plays
# the demo course the build made when it finds none.
exec ./build/src/zandari --demo-if-none "$@"
