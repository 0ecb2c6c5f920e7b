#!/usr/bin/env bash
# Benchmark: the program against the reference (Debian's Chromium, headless, same Ruffle build,
# same movies, plain page on the loopback interface). Prints medians side by side.
#   bench/run.sh [RUNS]      (default 7)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
source scripts/prepare.sh
zandari_install "${zandari_packages[@]}" chromium
zandari_build build

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/bench/zandari_bench --make-drive "$work/drive"

export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu"
echo "Measuring the program ($runs runs)..." >&2
build/bench/zandari_bench --runs "$runs" --drive "$work/drive" 2>/dev/null | sed -n '/^{/,/^}/p' > "$work/ours.json"
echo "Measuring the reference ($runs runs)..." >&2
python3 bench/reference.py --runs "$runs" --drive "$work/drive" --ruffle build/ruffle > "$work/reference.json"

python3 - "$work/ours.json" "$work/reference.json" <<'PY'
import json, sys
ours, ref = (json.load(open(p)) for p in sys.argv[1:3])
rows = [("start-to-intro-frame-ms", "process start to intro first frame (ms)"),
        ("enter-ms", "进入 to main window shown (ms)"),
        ("first-click-ms", "lesson click to first frame, first click (ms)"),
        ("click-ms", "lesson click to first frame, later clicks (ms)"),
        ("pss-mb", "PSS, program + engine processes, one movie (MB)"),
        ("cpu-10s", "CPU of a static movie over 10 s (s)")]
print("%-50s %10s %10s %7s" % ("figure (median of %d runs)" % ours.get("runs", 0), "ours", "reference", "ratio"))
for key, label in rows:
    a, b = ours.get(key), ref.get(key)
    fa = "%.1f" % a if a is not None else "n/a"
    fb = "%.1f" % b if b is not None else "n/a"
    ratio = "%.2f" % (a / b) if a is not None and b else "n/a"
    print("%-50s %10s %10s %7s" % (label, fa, fb, ratio))
PY
