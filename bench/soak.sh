#!/usr/bin/env bash
# Soak: 1000 movie swaps across the 78 lessons (heavy and light movies taking turns) and 200
# open/close cycles of lesson-list and player windows in one run; prints memory every 100 steps
# and fails if the end exceeds the post-warm-up level by more than 10 % or anything crashed.
#   bench/soak.sh [SWAPS CYCLES [KIND]]     (KIND: mixed, heavy or light; default mixed)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/prepare.sh
zandari_install "${zandari_packages[@]}"
zandari_build build
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/bench/zandari_bench --make-drive "$work/drive" "${3:-mixed}"
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu" ZANDARI_DRIVE_C="$work/drive"
build/bench/zandari_bench --soak "${1:-1000}" "${2:-200}" 2>/dev/null
