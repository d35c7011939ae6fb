#!/usr/bin/env bash
# Installs what is needed, then runs every test stage and ends with one line per stage
# (passed or FAILED, and its time) and a last line that says whether all passed:
#   format            the C++ sources are formatted as .clang-format says
#   normal            warnings as errors; every test, the desktop ones under Xvfb
#   sanitizer         the same tests with address and undefined-behaviour sanitizers
#   fuzz replay       the fuzz targets (clang) replaying their seed inputs
#   thread sanitizer  the sound tests and the web API's under the thread sanitizer
#   debian package    the .deb built, installed, driven as a new user, purged (as root)
#   windows           the win64 release cross-built, its tests and the exe under Wine
#   debian 13         on a Debian 12 machine: in a Debian 13 root, the install, the
#                     format check, the build with warnings as errors, every test and
#                     the .deb (skipped on 13)
# Every stage runs even after one failed, so that one run shows all that is wrong; the
# exit code is non-zero when any failed. --fail-fast stops at the first failed stage.
# A failed pixel check leaves its pictures in <build>/test-artifacts.
set -uo pipefail
cd "$(dirname "$0")/.."

fail_fast=0
for arg in "$@"; do
  case $arg in
    --fail-fast) fail_fast=1 ;;
    *)
      echo "usage: $0 [--fail-fast]" >&2
      exit 2
      ;;
  esac
done

jobs=$(nproc)
# The desktop tests spend most of their time waiting (a match clock, a countdown, a
# sound server), so ctest runs more of them than there are cores.
test_jobs=$((jobs * 3))
stage_lines=()
failed_stages=()
skipped_stages=()

# Prints the summary and exits: 0 when every stage passed.
finish() {
  echo
  echo "=== Summary"
  local line
  for line in "${stage_lines[@]}"; do echo "$line"; done
  local IFS=,
  if [ ${#failed_stages[@]} -eq 0 ]; then
    if [ ${#skipped_stages[@]} -eq 0 ]; then
      echo "All ${#stage_lines[@]} stages passed."
    else
      echo "All ${#stage_lines[@]} stages passed or skipped (skipped: ${skipped_stages[*]})."
    fi
    exit 0
  fi
  echo "FAILED: ${failed_stages[*]} (${#failed_stages[@]} of ${#stage_lines[@]} stages)"
  exit 1
}

# stage NAME COMMAND...: runs COMMAND (a function below or a script) with errexit on,
# so that its first failing command fails the stage, and records the outcome and time.
stage() {
  local name=$1
  shift
  echo
  echo "=== Stage: $name"
  local start=$SECONDS rc
  (
    set -e
    "$@"
  )
  rc=$?
  local took=$((SECONDS - start)) result=passed
  # 77: the stage does not apply to this machine.
  if [ $rc -eq 77 ]; then
    result=skipped
    rc=0
    skipped_stages+=("$name")
  elif [ $rc -ne 0 ]; then
    result=FAILED
    failed_stages+=("$name")
  fi
  stage_lines+=("$(printf '  %-18s %-7s %3d:%02d' "$name" "$result" $((took / 60)) $((took % 60)))")
  if [ $rc -ne 0 ] && [ $fail_fast -eq 1 ]; then finish; fi
  return $rc
}

normal_tests() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMOOR_WERROR=ON
  cmake --build build -j"$jobs"
  QUILLMOOR_TEST_ARTIFACTS="$PWD/build/test-artifacts" \
    ctest --test-dir build --output-on-failure -j"$test_jobs"
}

sanitizer_tests() {
  cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUILLMOOR_SANITIZE=ON \
    -DQUILLMOOR_BENCHMARKS=OFF -DQUILLMOOR_WERROR=ON
  cmake --build build-sanitize -j"$jobs"
  # The headless tests, and beside them every ending of the real program once more,
  # built with the sanitizers: what runs on the way out after something it uses was
  # freed shows as their report.
  ENDINGS_REPEAT=1 ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    QUILLMOOR_TEST_ARTIFACTS="$PWD/build-sanitize/test-artifacts" \
    ctest --test-dir build-sanitize --output-on-failure -j"$test_jobs" -LE '^desktop$'
}

# The fuzz targets, each run once over every seed input (seconds; scripts/fuzz.sh runs
# one for longer).
fuzz_replay() {
  cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMOOR_FUZZ=ON -DQUILLMOOR_WERROR=ON
  cmake --build build-fuzz -j"$jobs"
  ctest --test-dir build-fuzz --output-on-failure -j"$jobs"
}

# The audio callback, the read-ahead thread and the program's thread share the mixer,
# and the web server's threads hand states and commands to and from the frame: their
# tests (suites Sound* and WebApiTest) run under the thread sanitizer. Only their executables are
# built; the others' placeholders (*_NOT_BUILT) are left out.
thread_sanitizer_tests() {
  cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMOOR_TSAN=ON \
    -DQUILLMOOR_BENCHMARKS=OFF -DQUILLMOOR_WERROR=ON
  cmake --build build-tsan -j"$jobs" --target kit_sound_test kit_sound_callback_test \
    kit_sound_stream_test kit_sound_threads_test kit_sound_output_switch_test \
    app_web_api_posix_test
  TSAN_OPTIONS=halt_on_error=1 \
    ctest --test-dir build-tsan --output-on-failure -j"$jobs" -R '^(Sound|WebApiTest)' \
    -E '_NOT_BUILT$'
}

# It installs and purges the package and makes a throwaway user: root's work.
debian_package_tests() {
  if [ "$(id -u)" -eq 0 ]; then bash scripts/test-deb.sh; else sudo bash scripts/test-deb.sh; fi
}

# Nothing else can run without the packages. A stage of its own script joins with one
# line, e.g. `stage windows bash scripts/test-windows.sh`.
stage install bash scripts/install-deps.sh || finish
stage format bash scripts/check-format.sh
stage normal normal_tests
stage sanitizer sanitizer_tests
stage "fuzz replay" fuzz_replay
stage "thread sanitizer" thread_sanitizer_tests
stage "debian package" debian_package_tests
stage windows bash scripts/test-windows.sh
stage "debian 13" bash scripts/test-debian13.sh
finish
