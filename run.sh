#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/prepare.sh
zandari_install "${zandari_packages[@]}"
zandari_build build

# The user's collection when it holds the intro movie, otherwise the demo course the build made.
drive=${ZANDARI_DRIVE_C:-${XDG_DATA_HOME:-$HOME/.local/share}/zandari/drive_c}
if [ -n "$(find "$drive" -maxdepth 4 -ipath '*/program files/ruzero11/kejian/ke01.swf' -print -quit 2>/dev/null)" ]; then
  echo "Playing the lesson collection in: $drive"
else
  echo "No lesson collection found in: $drive"
  echo "Playing the demo course instead. To play your own collection, point ZANDARI_DRIVE_C at the"
  echo "folder that stands for drive C: (the one holding 'Program Files'), e.g.:"
  echo "    ZANDARI_DRIVE_C=/media/usb/drive_c ./run.sh"
  drive=$PWD/build/demo_drive
fi
export ZANDARI_DRIVE_C=$drive
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: run this from a desktop session." >&2
  exit 2
fi
exec ./build/src/zandari
