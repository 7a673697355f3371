#!/usr/bin/env bash
# Runs every libFuzzer target of a VX_FUZZ build for a while, each on a fresh copy of its
# committed seeds (new inputs it finds stay in a temporary folder, the seeds are never
# changed). A crash, leak, undefined behaviour or time-out stops with the target's report and
# leaves the input that caused it in the current folder ("crash-...", "timeout-...").
# A fixed random seed (VX_FUZZ_SEED, default 1) makes a short run replay the same inputs each
# time, so a CI run fails only for a change, not for a lucky draw; give another seed by hand.
# Each target is one process on one core: up to VX_JOBS of them (default: the cores) run side by
# side, and their results are printed in the list's order once all have ended.
# Usage: scripts/fuzz.sh <fuzz build folder> [seconds per target, default 5]
set -euo pipefail

build_dir=${1:?usage: scripts/fuzz.sh <fuzz build folder> [seconds]}
seconds=${2:-5}
seed=${VX_FUZZ_SEED:-1}
jobs=${VX_JOBS:-$(nproc)}
list="$build_dir/fuzzers.tsv"
[ -f "$list" ] || { echo "fuzz: $list not found (configure with -DVX_FUZZ=ON)" >&2; exit 1; }

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

# One target: its log goes to $results/<name>.log, and $results/<name>.ok marks a clean run.
fuzz_one() {
  local name=$1 binary=$2 seeds=$3 corpus
  corpus=$(mktemp -d)
  # -timeout: one input taking longer than 10 s is a finding; -rss_limit_mb: so is 2 GB of memory.
  if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$binary" -seed="$seed" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
      "$corpus" "$seeds" >"$results/$name.log" 2>&1; then
    touch "$results/$name.ok"
  fi
  rm -rf "$corpus"
}

names=()
while IFS=$'\t' read -r name seeds; do
  binary=$(find "$build_dir" -type f -name "$name" -perm -u+x | head -n 1)
  [ -n "$binary" ] || { echo "fuzz: $name is not built" >&2; exit 1; }
  while [ "$(jobs -pr | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  fuzz_one "$name" "$binary" "$seeds" &
  names+=("$name")
done <"$list"
wait

failed=0
for name in "${names[@]}"; do
  if [ -e "$results/$name.ok" ]; then
    echo "fuzz: $name: $(grep -Eo 'Done [0-9]+ runs' "$results/$name.log" | tail -n 1) in ${seconds} s, no finding"
  else
    echo "fuzz: $name found a fault:" >&2
    tail -n 40 "$results/$name.log" >&2
    failed=1
  fi
done
exit $failed
