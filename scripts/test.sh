#!/usr/bin/env bash
# Installs the dependencies and checks the layout of the C++ files changed since the commit before
# (scripts/check-format.sh; VX_FORMAT_BASE names another base); configures, builds and runs every
# test with CTest; then builds the
# project again with AddressSanitizer and UndefinedBehaviorSanitizer in a second folder and runs
# every test there too (leaks checked at exit); last, builds the fuzz targets of the readers with
# clang in a third folder and runs each for a few seconds on its seeds (scripts/fuzz.sh).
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
cmake --build "$build_dir" -j "$jobs"
# A failed run repeats what its failed tests printed at its end (scripts/failed-output.py).
run_tests() {
  local dir=$1
  shift
  if ! ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@"; then
    python3 scripts/failed-output.py "$dir"
    return 1
  fi
}

run_tests "$build_dir" "$@"

cmake -S . -B "$sanitize_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_SANITIZE=ON \
  -DVX_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$sanitize_dir" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=0:check_initialization_order=1 \
LSAN_OPTIONS="suppressions=$PWD/testing/lsan.supp" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_tests "$sanitize_dir" "$@"

# Only the readers' libraries and their fuzz targets are built here: no tests, no benchmarks.
cmake -S . -B "$fuzz_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DVX_FUZZ=ON -DVX_BUILD_TESTS=OFF -DVX_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$fuzz_dir" -j "$jobs" --target vx_fuzzers
bash scripts/fuzz.sh "$fuzz_dir" "$fuzz_seconds"
