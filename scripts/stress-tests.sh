#!/usr/bin/env bash
# Runs the CTest suite again and again on a busy machine, to find the tests that pass alone and
# fail under load: every test up to N times (until it fails), twice as many tests at once as the
# machine has cores, while stress-ng keeps every core busy beside them; then prints each test
# that failed with its output. A developer's tool to run before a stop (the aim: 10 repeats with
# no failure), not part of .ci/run.
# Usage: scripts/stress-tests.sh [N, default 10] [more ctest arguments, e.g. -R vxnet_tests]
# The tests must be built first (scripts/test.sh, or cmake --build build). VX_BUILD_DIR names
# another build folder, VX_JOBS another number of tests at once, VX_LOAD_WORKERS another number
# of stress-ng workers (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."

repeats=10
if [[ $# -gt 0 && $1 =~ ^[0-9]+$ ]]; then
  repeats=$1
  shift
fi
build_dir=${VX_BUILD_DIR:-build}
cores=$(nproc)
jobs=${VX_JOBS:-$((2 * cores))}
workers=${VX_LOAD_WORKERS:-$cores}
export QT_QPA_PLATFORM=offscreen

if [ ! -f "$build_dir/CTestTestfile.cmake" ]; then
  echo "stress-tests: no tests in $build_dir; build them first (scripts/test.sh)" >&2
  exit 2
fi
bash scripts/install-deps.sh

stress-ng --cpu "$workers" --quiet &
load_pid=$!
trap 'kill "$load_pid" 2>/dev/null; wait "$load_pid" 2>/dev/null || true' EXIT

echo "stress-tests: each test up to $repeats times, $jobs at once, beside $workers busy workers"
if ctest --test-dir "$build_dir" -j "$jobs" --repeat until-fail:"$repeats" --output-on-failure "$@"; then
  echo "stress-tests: no test failed in $repeats repeats"
else
  python3 scripts/failed-output.py "$build_dir" --all
  exit 1
fi
