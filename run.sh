#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/prepare.sh
zandari_install "${zandari_packages[@]}"
zandari_build build

drive=${ZANDARI_DRIVE_C:-${XDG_DATA_HOME:-$HOME/.local/share}/zandari/drive_c}
if ! ls "$drive" >/dev/null 2>&1; then
  echo "The lesson collection is looked for in: $drive"
  echo "(set ZANDARI_DRIVE_C to the folder that holds your 'Program Files' folder)"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: run this from a desktop session." >&2
  exit 2
fi
exec ./build/src/zandari
