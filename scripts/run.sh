#!/usr/bin/env bash
# Installs what is needed, builds the program and its data (not the tests), and starts
# Quillmoor with its default data.
# It builds in build-run/ (the run folder is build-run/run/), apart from the test
# script's build/, so that switching between the two does not rebuild everything.
# Warnings stay warnings here (scripts/test.sh makes them errors), so a newer compiler's
# new warning does not stop a user's build.
set -euo pipefail
cd "$(dirname "$0")/.."

# A display first: without one the build would be wasted. The words are the program's.
no_display() {
  echo "quillmoor: no display could be opened ($1)" >&2
  exit 1
}
wayland_reachable() {
  [ -n "${WAYLAND_DISPLAY:-}" ] || return 1
  local socket=$WAYLAND_DISPLAY
  [ "${socket#/}" != "$socket" ] || socket="${XDG_RUNTIME_DIR:-}/$socket"
  [ -S "$socket" ]
}
check_display() {
  wayland_reachable && return 0
  [ -n "${DISPLAY:-}" ] || no_display "DISPLAY is not set"
  # xdpyinfo (x11-utils) asks the X server; until it is installed, DISPLAY must do.
  if command -v xdpyinfo >/dev/null && ! xdpyinfo >/dev/null 2>&1; then
    no_display "cannot connect to DISPLAY=$DISPLAY"
  fi
}

check_display
bash scripts/install-deps.sh
check_display  # again, now that xdpyinfo is there
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMOOR_WERROR=OFF \
  -DQUILLMOOR_TESTS=OFF -DQUILLMOOR_BENCHMARKS=OFF
cmake --build build-run -j"$(nproc)" --target quillmoor
cd build-run/run
exec ./quillmoor
