#!/usr/bin/env bash
# Benchmark: the program against the reference (Debian's Chromium, headless, same Ruffle build,
# same movies shown at the same sizes, plain page on the loopback interface), on two drives: the
# light one (small static movies) and the heavy one (real-size movies: photographs, sound, 240
# animated frames, scripts).
# Prints medians side by side, with the goals the heavy figures are held to (the still lessons'
# CPU is held to its goal on every drive).
#   bench/run.sh [RUNS [KINDS]]      (default 7 runs, KINDS "light heavy")
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
kinds=${2:-light heavy}
source scripts/prepare.sh
zandari_install "${zandari_packages[@]}" chromium
zandari_build build

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu"
# The program and the reference take turns, run by run: this machine's speed drifts by a third
# and more within minutes, and a block of the program's runs followed by a block of the
# reference's measured that drift as much as the two.
for kind in $kinds; do
    build/bench/zandari_bench --make-drive "$work/$kind" "$kind"
    stages=""
    for i in $(seq 1 "$runs"); do
        echo "Run $i of $runs on the $kind drive: the program, then the reference..." >&2
        build/bench/zandari_bench --runs 1 --drive "$work/$kind" 2>/dev/null | sed -n '/^{/,/^}/p' > "$work/$kind-ours-$i.json"
        # The reference shows each movie at the size the program showed it.
        if [ -z "$stages" ]; then
            stages=$(python3 -c 'import json, sys
d = json.load(open(sys.argv[1]))
print("--intro-stage %dx%d --stage %dx%d" % (d["intro-stage-width"], d["intro-stage-height"], d["stage-width"], d["stage-height"]))' "$work/$kind-ours-$i.json")
        fi
        python3 bench/reference.py --runs 1 --drive "$work/$kind" --ruffle build/ruffle $stages > "$work/$kind-ref-run.json"
        # And a start with one file: the browser started with a page that plays it.
        python3 bench/reference.py --runs 1 --drive "$work/$kind" --ruffle build/ruffle $stages --open-file \
            > "$work/$kind-ref-open.json"
        # And the still lessons, each a start of the browser with a page that plays it alone.
        python3 bench/reference.py --runs 1 --drive "$work/$kind" --ruffle build/ruffle $stages \
            --still still/page.swf=still-cpu-10s --still still/ticking.swf=still-script-cpu-10s \
            > "$work/$kind-ref-still.json"
        python3 -c 'import json, sys
merged = json.load(open(sys.argv[1]))
for more in sys.argv[2:]:
    merged.update({k: v for k, v in json.load(open(more)).items() if k != "runs"})
print(json.dumps(merged, indent=4))' "$work/$kind-ref-run.json" "$work/$kind-ref-open.json" "$work/$kind-ref-still.json" \
            > "$work/$kind-reference-$i.json"
    done
done

python3 - "$work" $kinds <<'PY'
import glob, json, os, statistics, sys
work, kinds = sys.argv[1], sys.argv[2:]

def medians(kind, who):
    """Each figure's median over the runs that gave it (a run that failed one gives -1 there; a
    run that gave nothing is left out and said so)."""
    runs = []
    for f in sorted(glob.glob(os.path.join(work, "%s-%s-*.json" % (kind, who)))):
        try:
            runs.append(json.load(open(f)))
        except ValueError:
            print("%s: %s run %s gave no figures" % (kind, who, f.rsplit("-", 1)[1][:-5]), file=sys.stderr)
    keys = {k for r in runs for k in r if k != "runs"}
    out = {"runs": len(runs)}
    for k in keys:
        values = [r[k] for r in runs if k in r and r[k] >= 0]
        out[k] = statistics.median(values) if values else -1
    return out

data = {k: [medians(k, who) for who in ("ours", "reference")] for k in kinds}
rows = [("start-to-intro-frame-ms", "process start to intro first frame (ms)"),
        ("enter-ms", "进入 to main window shown (ms)"),
        ("first-click-ms", "lesson click to first frame, first click (ms)"),
        ("click-ms", "lesson click to first frame, later clicks (ms)"),
        ("pss-mb", "PSS, all processes, intro + 7 lessons (MB)"),
        ("cpu-10s", "CPU of the last movie over 10 s (s)"),
        ("open-file-ms", "start with a file to its first frame (ms)"),
        ("handoff-ms", "file handed to the running program, to its frame (ms)"),
        ("still-cpu-10s", "still lesson CPU / 10 s, page stopped (s)"),
        ("still-script-cpu-10s", "still lesson CPU / 10 s, frame script (s)")]
# Goals for real-size movies: an absolute bound and/or a bound on ours ÷ reference.
goals = {"start-to-intro-frame-ms": (None, 0.5), "first-click-ms": (150, None), "click-ms": (100, None),
         "pss-mb": (350, 0.6), "cpu-10s": (None, 0.5), "open-file-ms": (None, 0.5),
         "still-cpu-10s": (0.5, None), "still-script-cpu-10s": (0.5, None)}
# Goals held on every drive, not the heavy one only: a still lesson costs at most 5 % of one core.
every_drive = {"still-cpu-10s", "still-script-cpu-10s"}
# A file handed over (from the second start's own start) shows within a later click and 30 ms.
handoff_slack = 30

def cell(v):
    # Small figures (the CPU seconds, held to 0.5) to the hundredth, the rest to the tenth.
    if v is None or v < 0:
        return "n/a"
    return "%.2f" % v if v < 10 else "%.1f" % v

header = "%-48s" % ("figure (median of %d runs)" % data[kinds[0]][0].get("runs", 0))
for k in kinds:
    header += " | %8s %9s %6s" % (k, "reference", "ratio")
header += " | heavy goal" if "heavy" in kinds else " | goal"
print(header)
unmet = 0
for key, label in rows:
    line = "%-48s" % label
    verdicts = []
    for k in kinds:
        a, b = data[k][0].get(key), data[k][1].get(key)
        ratio = a / b if a is not None and b and a >= 0 and b > 0 else None
        line += " | %8s %9s %6s" % (cell(a), cell(b), "%.2f" % ratio if ratio is not None else "n/a")
        if key == "handoff-ms":
            click = data[k][0].get("click-ms")
            if click is not None and click >= 0:
                limit = click + handoff_slack
                ok = a is not None and 0 <= a <= limit
                line += " (<= click + %d = %.1f: %s)" % (handoff_slack, limit, "met" if ok else "NOT MET")
                unmet += (not ok) and k == "heavy"
        if key in goals and (k == "heavy" or key in every_drive):
            limit, share = goals[key]
            wanted = []
            ok = a is not None and a >= 0
            if limit is not None:
                wanted.append("<= %g" % limit)
                ok = ok and a <= limit
            if share is not None:
                wanted.append("<= %.1fx ref" % share)
                ok = ok and ratio is not None and ratio <= share
            verdicts.append((k, " and ".join(wanted), ok))
            unmet += not ok
    # A goal held on every drive says which drive met it.
    if key in every_drive and verdicts:
        line += " | %s: %s" % (verdicts[0][1], ", ".join("%s %s" % (k, "met" if ok else "NOT MET") for k, _, ok in verdicts))
    elif verdicts:
        line += " | %s: %s" % (verdicts[0][1], "met" if verdicts[0][2] else "NOT MET")
    print(line)
if "heavy" in kinds:
    print("heavy goals not met (the still rows' on every drive): %d" % unmet)
else:
    print("goals not met (the still rows'): %d" % unmet)
PY
