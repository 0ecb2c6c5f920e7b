#!/bin/sh
# Runs a fuzz target for a fixed number of inputs from its seed corpus, for the tests:
#   run-short.sh FUZZER CORPUS_DIR [RUNS] [ARTIFACT_DIR]
# The corpus is only read: inputs that find new paths go to a temporary folder that is removed
# afterwards. An input that fails is written to ARTIFACT_DIR (default: a temporary folder) and
# the run fails.
set -eu

fuzzer=$1
corpus=$2
runs=${3:-20000}
artifacts=${4:-}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zandari-fuzz-short.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
trap 'exit 130' INT TERM
if [ -z "$artifacts" ]; then
  artifacts=$scratch/artifacts
fi
mkdir -p "$scratch/new" "$scratch/tmp" "$artifacts"
# Whatever a target makes in the temporary folder goes with the scratch folder, even after a crash.
export TMPDIR="$scratch/tmp"

# -seed=1: the same inputs every run. -timeout: an input that takes this long counts as a hang.
"$fuzzer" -runs="$runs" -seed=1 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$artifacts/" "$scratch/new" "$corpus"
