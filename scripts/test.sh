#!/usr/bin/env bash
# Installs what is needed, checks the formatting, builds with warnings as errors, and
# runs every test: the normal build (with the desktop smoke test under Xvfb), the
# address/undefined-sanitizer build, the fuzz targets (clang) replaying their seed
# inputs, and the sound tests under the thread sanitizer. A failed pixel check leaves
# its pictures in <build>/test-artifacts.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/check-format.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMOOR_WERROR=ON
cmake --build build -j"$jobs"
QUILLMOOR_TEST_ARTIFACTS="$PWD/build/test-artifacts" \
  ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUILLMOOR_SANITIZE=ON \
  -DQUILLMOOR_BENCHMARKS=OFF -DQUILLMOOR_WERROR=ON
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  QUILLMOOR_TEST_ARTIFACTS="$PWD/build-sanitize/test-artifacts" \
  ctest --test-dir build-sanitize --output-on-failure -j"$jobs" -LE desktop

# The fuzz targets, each run once over every seed input (seconds; scripts/fuzz.sh runs
# one for longer).
cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMOOR_FUZZ=ON -DQUILLMOOR_WERROR=ON
cmake --build build-fuzz -j"$jobs"
ctest --test-dir build-fuzz --output-on-failure -j"$jobs"

# The audio callback, the read-ahead thread and the program's thread share the mixer:
# its tests (suites Sound*) run under the thread sanitizer. Only their executables are
# built; the others' placeholders (*_NOT_BUILT) are left out.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMOOR_TSAN=ON \
  -DQUILLMOOR_BENCHMARKS=OFF -DQUILLMOOR_WERROR=ON
cmake --build build-tsan -j"$jobs" --target kit_sound_test kit_sound_callback_test \
  kit_sound_stream_test kit_sound_threads_test
TSAN_OPTIONS=halt_on_error=1 \
  ctest --test-dir build-tsan --output-on-failure -j"$jobs" -R '^Sound' -E '_NOT_BUILT$'
