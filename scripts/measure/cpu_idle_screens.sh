#!/usr/bin/env bash
# CPU the real program costs under Xvfb, in one run: first on the menu, then on the
# timer screen with the clock running (after Space and the start countdown) and the
# music playing. Each screen is measured over SECONDS, split into WINDOWS equal parts;
# the figures are % of one core from /proc/<pid>/stat (utime + stime, all threads) of
# the program and of the X server, per part and as medians.
#   scripts/measure/cpu_idle_screens.sh RUN-DIR [SECONDS] [WINDOWS]
# RUN-DIR is a built run folder (binary, image/, sound/, font/, Settings.dat); the
# program runs from a linked copy of it. Sound goes to SDL's disk driver, into
# /dev/null.
set -euo pipefail

run_dir=$(cd "${1:?usage: $0 RUN-DIR [SECONDS] [WINDOWS]}" && pwd)
seconds=${2:-60}
windows=${3:-6}

source "$(dirname "$0")/../../tests/desktop/lib/x_session.sh"
scratch=$(mktemp -d)
cleanup() {
  stop_session
  rm -rf "$scratch"
}
trap cleanup EXIT

for item in quillmoor image sound font; do ln -s "$run_dir/$item" "$scratch/$item"; done
[ -f "$run_dir/Settings.dat" ] || { echo "no Settings.dat in $run_dir" >&2; exit 1; }
cp "$run_dir/Settings.dat" "$scratch/Settings.dat"

start_xvfb 640x480 /dev/null

(cd "$scratch" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
  ./quillmoor >"$scratch/program.log" 2>&1) &
program_pid=$!

declare -A medians
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
now_ns() { date +%s%N; }
hz=$(getconf CLK_TCK)

# measure NAME: WINDOWS parts of SECONDS/WINDOWS each; prints one line per part and
# the medians.
measure() {
  local part_ms=$((seconds * 1000 / windows)) i p0 x0 t0 p1 x1 t1 program_parts="" server_parts=""
  for ((i = 0; i < windows; i++)); do
    p0=$(ticks "$program_pid") x0=$(ticks "$xvfb_pid") t0=$(now_ns)
    sleep "$(awk -v ms="$part_ms" 'BEGIN { print ms / 1000 }')"
    p1=$(ticks "$program_pid") x1=$(ticks "$xvfb_pid") t1=$(now_ns)
    program_parts+=" $(awk -v d=$((p1 - p0)) -v hz="$hz" -v ns=$((t1 - t0)) 'BEGIN { printf "%.2f", 100 * d / hz / (ns / 1e9) }')"
    server_parts+=" $(awk -v d=$((x1 - x0)) -v hz="$hz" -v ns=$((t1 - t0)) 'BEGIN { printf "%.2f", 100 * d / hz / (ns / 1e9) }')"
  done
  median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
  echo "$1 program %:$program_parts"
  echo "$1 Xvfb %:$server_parts"
  medians[program_$1]=$(echo "$program_parts" | median)
  medians[server_$1]=$(echo "$server_parts" | median)
}

answer_window_mode
sleep 3
xdotool mousemove 320 160  # keys go to the window under the pointer
measure menu

xdotool key Return
sleep 3
xdotool key space
sleep 7  # the five-second countdown, then the clock runs
before=$(mktemp --suffix=.png -p "$scratch")
after=$(mktemp --suffix=.png -p "$scratch")
import -window root -crop 560x230+40+50 "$before"
sleep 1.5
import -window root -crop 560x230+40+50 "$after"
changed=$(compare -metric AE "$before" "$after" null: 2>&1 || true)
[ "$changed" -gt 100 ] || { echo "the clock does not seem to run ($changed pixels changed)" >&2; exit 1; }
measure match

echo "medians over $windows parts of $((seconds / windows)) s:"
awk -v pm="${medians[program_menu]}" -v pt="${medians[program_match]}" \
  -v sm="${medians[server_menu]}" -v st="${medians[server_match]}" 'BEGIN {
    printf "  program: menu %.2f %%, match %.2f %% (ratio %.2f)\n", pm, pt, (pm > 0 ? pt / pm : 0)
    printf "  Xvfb:    menu %.2f %%, match %.2f %% (ratio %.2f)\n", sm, st, (sm > 0 ? st / sm : 0)
  }'
