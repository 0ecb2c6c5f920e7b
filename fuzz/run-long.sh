#!/usr/bin/env bash
# Builds the fuzz targets with clang and fuzzes each for a while:
#   fuzz/run-long.sh [SECONDS_PER_TARGET] [TARGET...]
# SECONDS_PER_TARGET defaults to 600; TARGET to all of flashstate contentpath swfcheck swfrewrite.
# The build goes to $ZANDARI_FUZZ_BUILD (default: build-fuzz beside fuzz/).
#
# Every run starts from the committed seeds in corpus/<target> (only read) with a fresh output
# corpus in a temporary folder. An input that fails is kept in findings/<target>/ and copied to
# corpus/<target>/regress-<kind>-<hash>, so that the short tests replay it from then on; fix the
# fault (or, for a false alarm, the target) and keep the regression input. Exits non-zero when a
# target failed.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
seconds=${1:-600}
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(flashstate contentpath swfcheck swfrewrite)
build=${ZANDARI_FUZZ_BUILD:-$root/build-fuzz}

case $seconds in
  '' | *[!0-9]*) echo "run-long.sh: seconds per target must be a number, not '$seconds'" >&2; exit 2 ;;
esac

# clang with libFuzzer and the sanitizer runtimes, Qt and zlib.
# shellcheck source=../scripts/prepare.sh
source "$root/scripts/prepare.sh"
zandari_install clang libclang-rt-14-dev cmake qt6-base-dev zlib1g-dev

CXX=${CXX_FUZZ:-clang++} cmake -S "$here" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zandari-fuzz-long.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
trap 'exit 130' INT TERM

failed=()
for target in "${targets[@]}"; do
  fuzzer=$build/fuzz_$target
  [ -x "$fuzzer" ] || { echo "run-long.sh: no fuzz target '$target'" >&2; exit 2; }
  findings=$here/findings/$target
  mkdir -p "$findings" "$scratch/$target/new" "$scratch/$target/tmp"
  log=$build/long-$target.log
  echo "== $target: fuzzing for $seconds s (log: $log)"
  status=0
  TMPDIR=$scratch/$target/tmp "$fuzzer" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" \
    "$scratch/$target/new" "$here/corpus/$target" >"$log" 2>&1 || status=$?
  grep -E '^Done [0-9]+ runs in [0-9]+ second' "$log" | sed "s/^/$target: /" || true
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' "$log" \
    | sed "s/^/$target: /" || true
  echo "$target: $(find "$scratch/$target/new" -type f | wc -l) new inputs in the output corpus (discarded)"
  if [ "$status" -ne 0 ]; then
    failed+=("$target")
    echo "$target: FAILED (exit $status); the report:"
    grep -nE 'ERROR|SUMMARY|fuzz_[a-z]+: |^ +#[0-9]+ ' "$log" | head -60
  fi
  for artifact in "$findings"/crash-* "$findings"/leak-* "$findings"/timeout-* "$findings"/oom-*; do
    [ -f "$artifact" ] || continue
    name=$(basename "$artifact")
    kind=${name%%-*}
    hash=$(sha1sum "$artifact" | cut -c1-12)
    regress=$here/corpus/$target/regress-$kind-$hash
    if [ ! -e "$regress" ]; then
      cp "$artifact" "$regress"
      echo "$target: kept $name as $(basename "$regress") (the short test replays it)"
    fi
  done
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzzing found faults in: ${failed[*]} (inputs in $here/findings/)"
  exit 1
fi
echo "Fuzzing found no fault."
