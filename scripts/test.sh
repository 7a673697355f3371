#!/usr/bin/env bash
# Installs the dependencies and checks the layout of the C++ files changed since the commit before
# (scripts/check-format.sh; VX_FORMAT_BASE names another base); configures, builds and runs every
# test with CTest; then builds the
# project again with AddressSanitizer and UndefinedBehaviorSanitizer in a second folder and runs
# every test there too (leaks checked at exit); last, builds the fuzz targets of the readers with
# clang in a third folder and runs each for a few seconds on its seeds (scripts/fuzz.sh).
# A test run mostly waits (on servers, timers, child processes), so each one runs beside the
# next stage's build: the plain tests beside the sanitizer build, the sanitizer tests beside the
# fuzz build. That build runs at the lowest priority, so it takes only the cores the tests leave
# idle; the tests' output goes to a log printed whole once the build has ended.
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

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake -S . -B "$sanitize_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_SANITIZE=ON \
  -DVX_BUILD_BENCHMARKS=OFF >/dev/null
# Only the readers' libraries and their fuzz targets are built there: no tests, no benchmarks.
cmake -S . -B "$fuzz_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DVX_FUZZ=ON -DVX_BUILD_TESTS=OFF -DVX_BUILD_BENCHMARKS=OFF >/dev/null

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

cmake --build "$build_dir" -j "$jobs"
beside_build "$sanitize_dir" -- run_tests "$build_dir" "$@"
beside_build "$fuzz_dir" --target vx_fuzzers -- sanitizer_tests "$@"
bash scripts/fuzz.sh "$fuzz_dir" "$fuzz_seconds"
