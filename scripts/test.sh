#!/usr/bin/env bash
# Installs the dependencies and checks the layout of the C++ files changed since the commit before
# (scripts/check-format.sh; VX_FORMAT_BASE names another base); configures, builds and runs every
# test with CTest; then builds the
# project again with AddressSanitizer and UndefinedBehaviorSanitizer in a second folder and runs
# every test there too (leaks checked at exit); last, builds the fuzz targets of the readers with
# clang in a third folder and runs each for a few seconds on its seeds (scripts/fuzz.sh).
# No core should wait while work is left, so work of a later stage runs beside an earlier one
# at the lowest priority, taking only the cores it leaves idle: the fuzz build (with few jobs,
# so that the compilers it holds in memory stay few) and the sanitizer build's precompiled
# headers beside the plain build, whose compiles wait for its own headers first and whose last
# objects and links leave cores free; the sanitizer build beside the plain tests, which mostly
# wait (on servers, timers, child processes), and what is left of the fuzz build beside the
# sanitizer tests. A side job's output is printed once it has ended.
# Usage: scripts/test.sh [extra ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/check-format.sh "${VX_FORMAT_BASE:-HEAD~1}"

build_dir=${VX_BUILD_DIR:-build}
sanitize_dir=${VX_SANITIZE_BUILD_DIR:-build-asan}
fuzz_dir=${VX_FUZZ_BUILD_DIR:-build-fuzz}
fuzz_seconds=${VX_FUZZ_SECONDS:-5}
jobs=${VX_JOBS:-$(nproc)}
export QT_QPA_PLATFORM=offscreen

# The three folders are configured side by side: each configure keeps one core busy.
configures=()
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &
configures+=($!)
cmake -S . -B "$sanitize_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_SANITIZE=ON \
  -DVX_BUILD_BENCHMARKS=OFF >/dev/null &
configures+=($!)
# Only the readers' libraries and their fuzz targets are built there: no tests, no benchmarks.
cmake -S . -B "$fuzz_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DVX_FUZZ=ON -DVX_BUILD_TESTS=OFF -DVX_BUILD_BENCHMARKS=OFF >/dev/null &
configures+=($!)
for pid in "${configures[@]}"; do wait "$pid"; done

# A failed run repeats what its failed tests printed at its end (scripts/failed-output.py).
run_tests() {
  local dir=$1
  shift
  if ! ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@"; then
    python3 scripts/failed-output.py "$dir"
    return 1
  fi
}

# The sanitizers' settings: any finding fails the test, leaks are checked at exit.
sanitizer_tests() {
  ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=0:check_initialization_order=1 \
  LSAN_OPTIONS="suppressions=$PWD/testing/lsan.supp" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_tests "$sanitize_dir" "$@"
}

# beside_build <build folder> [build arguments...] -- <test command...>
# Runs the test command while the folder builds; fails when either fails, after printing the
# tests' output.
beside_build() {
  local build=$1 log pid status=0
  shift
  local build_args=()
  while [ "$1" != -- ]; do
    build_args+=("$1")
    shift
  done
  shift
  log=$(mktemp)
  "$@" >"$log" 2>&1 &
  pid=$!
  nice -n 19 cmake --build "$build" -j "$jobs" "${build_args[@]}" || status=$?
  echo "=== $* (run beside the build of $build):"
  wait "$pid" || status=1
  cat "$log"
  rm -f "$log"
  if [ $status -ne 0 ]; then
    echo "=== failed: $* or the build of $build (above)" >&2
    return 1
  fi
}

# side_start <name> <ninja arguments...>: builds at the lowest priority in the background, the
# output kept in a log; side_wait <name> waits for it, prints the log and fails when it failed.
# Ninja itself is run (not cmake --build), so that a side build still running when the script
# stops can be ended with it: ninja passes the signal on to its compilers. The side builds stay
# in the script's session, where the scheduler weighs their priority against the rest.
declare -A side_pids side_logs
side_start() {
  local name=$1
  shift
  side_logs[$name]=$(mktemp)
  nice -n 19 ninja "$@" >"${side_logs[$name]}" 2>&1 &
  side_pids[$name]=$!
}
side_wait() {
  local name=$1 status=0
  wait "${side_pids[$name]}" || status=$?
  unset "side_pids[$name]"
  echo "=== $name:"
  cat "${side_logs[$name]}"
  rm -f "${side_logs[$name]}"
  if [ $status -ne 0 ]; then
    echo "=== failed: $name (above)" >&2
    return 1
  fi
}
trap 'for pid in "${side_pids[@]}"; do kill "$pid" 2>/dev/null || true; done' EXIT

side_start "fuzz build" -C "$fuzz_dir" -j "$(( (jobs + 2) / 3 ))" vx_fuzzers
side_start "sanitizer build's precompiled headers" -C "$sanitize_dir" vx_precompiled_headers
cmake --build "$build_dir" -j "$jobs"
side_wait "sanitizer build's precompiled headers"
beside_build "$sanitize_dir" -- run_tests "$build_dir" "$@"
# The fuzz build, when not yet done, goes on beside the sanitizer tests.
sanitizer_tests "$@"
side_wait "fuzz build"
bash scripts/fuzz.sh "$fuzz_dir" "$fuzz_seconds"
