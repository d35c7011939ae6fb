#!/usr/bin/env bash
# Runs one fuzz target for a while, at low priority:
#   scripts/fuzz.sh <target> <seconds> [libFuzzer options...]
# e.g. scripts/fuzz.sh settings_load_fuzz 600. Targets are the tests/fuzz/*_fuzz.cpp.
# Builds build-fuzz with clang when needed. The run starts from the seeds in
# tests/fuzz/corpus/<target>/ and keeps the inputs it finds in
# build-fuzz/fuzz-corpus/<target>/; an input that fails is saved in
# build-fuzz/fuzz-findings/<target>/ (add it to the seeds once fixed).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 2 ]; then
  echo "usage: scripts/fuzz.sh <target> <seconds> [libFuzzer options...]" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2
root=$PWD
seeds=$root/tests/fuzz/corpus/$target
if [ ! -d "$seeds" ]; then
  echo "No such fuzz target: $target (targets: $(cd tests/fuzz/corpus && echo *))" >&2
  exit 2
fi

if [ ! -f build-fuzz/CMakeCache.txt ]; then
  cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMOOR_FUZZ=ON -DQUILLMOOR_WERROR=ON
fi
cmake --build build-fuzz -j2 --target "$target"

corpus=$root/build-fuzz/fuzz-corpus/$target
findings=$root/build-fuzz/fuzz-findings/$target
mkdir -p "$corpus" "$findings"
# The targets write their input to a file for every run: keep those in memory.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
# New inputs go to the first folder; the seeds are read from the second.
exec nice -n 10 "build-fuzz/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 \
  -print_final_stats=1 -artifact_prefix="$findings/" "$@" "$corpus" "$seeds"
