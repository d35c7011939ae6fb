#!/usr/bin/env bash
# How soon the real program shows itself under Xvfb: from its start to the start-up
# question, and from the answer (Esc: a window) to the main window, for one or more
# builds, launched in turn RUNS times each (so that a busy machine weighs on all of them
# alike), with medians.
#   scripts/measure/startup_times.sh RUNS RUN-DIR [RUN-DIR...]
# Each RUN-DIR is a built run folder (binary, image/, sound/, font/, Settings.dat); the
# program runs from a linked copy of it, sound going to SDL's disk driver, into /dev/null.
set -euo pipefail

runs=${1:?usage: $0 RUNS RUN-DIR [RUN-DIR...]}
shift
[ $# -ge 1 ] || { echo "usage: $0 RUNS RUN-DIR [RUN-DIR...]" >&2; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tests/desktop/lib/x_session.sh"
scratch=$(mktemp -d)
cleanup() {
  stop_session
  rm -rf "$scratch"
}
trap cleanup EXIT

dirs=()
for d in "$@"; do dirs+=("$(cd "$d" && pwd)"); done
start_xvfb 640x480 /dev/null

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# The first top-level window named "Quillmoor" that is (or is not) 640x480.
window() {  # window main|question
  xwininfo -root -tree 2>/dev/null | awk -v want="$1" '!f && index($0, "\"Quillmoor\"") &&
    ((want == "main") == (index($0, "640x480+") > 0)) { print $1; f = 1 }'
}

declare -A question answer
for ((r = 0; r < runs; r++)); do
  for i in "${!dirs[@]}"; do
    copy="$scratch/run$i"
    rm -rf "$copy"
    mkdir -p "$copy"
    for item in quillmoor image sound font Settings.dat; do ln -s "${dirs[$i]}/$item" "$copy/$item"; done
    t0=$(now_ms)
    (cd "$copy" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
      ./quillmoor >/dev/null 2>&1) &
    program_pid=$!
    box=""
    until [ -n "$box" ]; do
      box=$(window question)
      [ $(($(now_ms) - t0)) -lt 30000 ] || { echo "no start-up question" >&2; exit 1; }
      [ -n "$box" ] || sleep 0.01
    done
    t1=$(now_ms)
    sleep 1  # the box is ready for keys
    # A key sent too early is lost: sent again until the main window shows.
    t2=$(now_ms)
    xdotool key --window "$box" Escape 2>/dev/null || true
    last=$t2
    until [ -n "$(window main)" ]; do
      if [ $(($(now_ms) - last)) -gt 1000 ]; then
        t2=$(now_ms)
        last=$t2
        xdotool key --window "$box" Escape 2>/dev/null || true
      fi
      [ $(($(now_ms) - t0)) -lt 60000 ] || { echo "no main window" >&2; exit 1; }
      sleep 0.01
    done
    t3=$(now_ms)
    question[$i]+=" $((t1 - t0))"
    answer[$i]+=" $((t3 - t2))"
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
  done
done

median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for i in "${!dirs[@]}"; do
  echo "${dirs[$i]}:"
  echo "  start to question, ms:${question[$i]} (median $(echo "${question[$i]}" | median))"
  echo "  answer to main window, ms:${answer[$i]} (median $(echo "${answer[$i]}" | median))"
done
