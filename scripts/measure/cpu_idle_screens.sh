#!/usr/bin/env bash
# CPU the real program costs under Xvfb, in one run: first on the menu, then during the
# start countdown (its five seconds, once), then on the timer screen with the clock
# running and the music playing; then, as the baseline, a bare kit window (bare_window.cpp:
# the kit clearing and presenting only), once as the kit runs and once with
# QUILLMOOR_DRAW_AT_ONCE=1 (every clear done). Each screen is measured over SECONDS,
# split into WINDOWS equal parts; the figures are % of one core from /proc/<pid>/stat
# (utime + stime, all threads) of the program and of the X server, per part and as
# medians.
#   scripts/measure/cpu_idle_screens.sh RUN-DIR [SECONDS] [WINDOWS]
# PERF_DATA=FILE also samples the program with perf (cpu-clock, 2 kHz, every thread)
# while the match screen is measured, and prints the samples' shares by thread and by
# function at the end (perf: Debian's linux-perf).
# SCREEN=WxH (default 640x480) runs the program in full screen on a virtual screen of
# that size, under a window manager (openbox), and the bare window full screen as well.
# Also printed: how long after its start the program shows its start-up question, and
# its memory on the match screen (PSS and RSS from /proc/<pid>/smaps_rollup, and whether
# Mesa's LLVM is mapped); and per screen, how often each thread of the program woke
# (voluntary context switches per second, medians over the parts).
# AUDIO_DRIVER (default disk) names SDL's audio driver: "dummy" sleeps between buffers
# like a sound card's driver and writes nothing, "disk" writes to /dev/null.
# RUN-DIR is a built run folder (binary, image/, sound/, font/, Settings.dat) in a build
# folder (the bare window links its kit/libkit.a; BUILD_DIR=... names another); the
# program runs from a linked copy of it.
set -euo pipefail

run_dir=$(cd "${1:?usage: $0 RUN-DIR [SECONDS] [WINDOWS]}" && pwd)
seconds=${2:-60}
windows=${3:-6}
screen=${SCREEN:-640x480}
audio_driver=${AUDIO_DRIVER:-disk}

here=$(cd "$(dirname "$0")" && pwd)
build_dir=$(cd "${BUILD_DIR:-$run_dir/..}" && pwd)
[ -f "$build_dir/kit/libkit.a" ] || { echo "no $build_dir/kit/libkit.a (set BUILD_DIR)" >&2; exit 1; }
source "$here/../../tests/desktop/lib/x_session.sh"
scratch=$(mktemp -d)
cleanup() {
  stop_session || true
  rm -rf "$scratch"
}
trap cleanup EXIT

for item in quillmoor image sound font; do ln -s "$run_dir/$item" "$scratch/$item"; done
[ -f "$run_dir/Settings.dat" ] || { echo "no Settings.dat in $run_dir" >&2; exit 1; }
cp "$run_dir/Settings.dat" "$scratch/Settings.dat"
# shellcheck disable=SC2046
c++ -std=c++20 -O2 -I"$here/../../kit/include" "$here/bare_window.cpp" -o "$scratch/bare_window" \
  "$build_dir/kit/libkit.a" $(pkg-config --libs sdl2 fontconfig freetype2 libmpg123) -lm -lpthread

start_xvfb "$screen" /dev/null
if [ "$screen" != 640x480 ]; then
  start_window_manager /dev/null || { echo "the window manager did not start" >&2; exit 1; }
fi

started_ns=$(date +%s%N)
(cd "$scratch" && exec env SDL_AUDIODRIVER="$audio_driver" SDL_DISKAUDIOFILE=/dev/null \
  ./quillmoor >"$scratch/program.log" 2>&1) &
program_pid=$!
# The start-up question: the first window named "Quillmoor".
for ((i = 0; i < 1500; i++)); do
  xwininfo -root -tree 2>/dev/null | grep -q '"Quillmoor"' && break
  sleep 0.02
done
question_ms=$((($(date +%s%N) - started_ns) / 1000000))

declare -A medians
declare -A wakes
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# "name:tid count" per thread: its voluntary context switches so far.
switches() {
  local t
  for t in /proc/"$1"/task/*; do
    echo "$(cat "$t/comm" 2>/dev/null | tr ' ' _):${t##*/} $(awk '/^voluntary_ctxt_switches/ { print $2 }' "$t/status" 2>/dev/null)"
  done
}
now_ns() { date +%s%N; }
hz=$(getconf CLK_TCK)

# measure NAME [PARTS PART-MS]: WINDOWS parts of SECONDS/WINDOWS each (or as given);
# prints one line per part and the medians.
measure() {
  local part_ms=${3:-$((seconds * 1000 / windows))} parts=${2:-$windows}
  local i p0 x0 t0 p1 x1 t1 program_parts="" server_parts="" s0 s1 wake_parts=""
  for ((i = 0; i < parts; i++)); do
    s0=$(switches "$program_pid")
    p0=$(ticks "$program_pid") x0=$(ticks "$xvfb_pid") t0=$(now_ns)
    sleep "$(awk -v ms="$part_ms" 'BEGIN { print ms / 1000 }')"
    p1=$(ticks "$program_pid") x1=$(ticks "$xvfb_pid") t1=$(now_ns)
    s1=$(switches "$program_pid")
    wake_parts+=$(join <(sort <<<"$s0") <(sort <<<"$s1") |
      awk -v ns=$((t1 - t0)) '{ printf "%s %.1f\n", $1, ($3 - $2) / (ns / 1e9) }')$'\n'

    program_parts+=" $(awk -v d=$((p1 - p0)) -v hz="$hz" -v ns=$((t1 - t0)) 'BEGIN { printf "%.2f", 100 * d / hz / (ns / 1e9) }')"
    server_parts+=" $(awk -v d=$((x1 - x0)) -v hz="$hz" -v ns=$((t1 - t0)) 'BEGIN { printf "%.2f", 100 * d / hz / (ns / 1e9) }')"
  done
  median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
  echo "$1 program %:$program_parts"
  echo "$1 Xvfb %:$server_parts"
  medians[program_$1]=$(echo "$program_parts" | median)
  medians[server_$1]=$(echo "$server_parts" | median)
  # Threads by name (the id dropped), median wake-ups per second over the parts.
  wakes[$1]=$(grep . <<<"$wake_parts" | sed 's/:[0-9]* / /' | sort -k1,1 -k2,2g |
    awk '{ v[$1] = v[$1] " " $2; n[$1]++ } END { for (t in v) { split(substr(v[t], 2), a, " ");
      m = (n[t] % 2) ? a[(n[t] + 1) / 2] : (a[n[t] / 2] + a[n[t] / 2 + 1]) / 2;
      printf "%s%s %.1f/s", sep, t, m; sep = ", " } }')
}

if [ "$screen" = 640x480 ]; then
  answer_window_mode
else
  for ((i = 0; i < 40; i++)); do  # Enter answers Yes: full screen
    xwininfo -root -tree | grep -q "\"Quillmoor\".*${screen}+" && break
    box=$(xwininfo -root -tree |
      awk -v s="${screen}+" '!f && index($0, "\"Quillmoor\"") && !index($0, s) { print $1; f = 1 }')
    [ -n "$box" ] && { xdotool key --window "$box" Return 2>/dev/null || true; }
    sleep 1
  done
fi
sleep 3
xdotool mousemove 320 160  # keys go to the window under the pointer
measure menu

xdotool key Return
sleep 3
xdotool key space
sleep 0.5
measure countdown 1 4000  # within the five-second countdown
sleep 2.5  # the countdown ends, the clock runs
before=$(mktemp --suffix=.png -p "$scratch")
after=$(mktemp --suffix=.png -p "$scratch")
band=560x230+40+50  # the clock's; in full screen the whole screen
[ "$screen" = 640x480 ] || band=$screen+0+0
import -window root -crop "$band" "$before"
sleep 1.5
import -window root -crop "$band" "$after"
changed=$(compare -metric AE "$before" "$after" null: 2>&1 || true)
[ "$changed" -gt 100 ] || { echo "the clock does not seem to run ($changed pixels changed)" >&2; exit 1; }
if [ -n "${PERF_DATA:-}" ]; then
  perf record -e cpu-clock -F 2000 -p "$program_pid" -o "$PERF_DATA" -- sleep "$seconds" \
    >/dev/null 2>&1 &
  perf_pid=$!
fi
measure match
[ -z "${PERF_DATA:-}" ] || wait "$perf_pid"
xdotool key space  # the match paused: the clock stops, and with it the music
sleep 1
measure paused
memory=$(awk '/^Rss:/ { r = $2 } /^Pss:/ { p = $2 } END { printf "PSS %.1f MB, RSS %.1f MB", p / 1024, r / 1024 }' \
  "/proc/$program_pid/smaps_rollup")
grep -q libLLVM "/proc/$program_pid/maps" && llvm="mapped" || llvm="not mapped"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true

# bare NAME [ENV...]: the bare window, measured like the screens.
bare() {
  local name=$1
  shift
  local full=()
  [ "$screen" = 640x480 ] || full=(BARE_FULL_SCREEN=1)
  (cd "$scratch" && exec env "$@" "${full[@]}" SDL_AUDIODRIVER="$audio_driver" \
    SDL_DISKAUDIOFILE=/dev/null ./bare_window >"$scratch/bare.log" 2>&1) &
  program_pid=$!
  sleep 3
  measure "$name"
  kill "$program_pid"
  wait "$program_pid" 2>/dev/null || true
}
bare bare QUILLMOOR_DRAW_AT_ONCE=0
bare bare_at_once QUILLMOOR_DRAW_AT_ONCE=1

echo "screen $screen$([ "$screen" = 640x480 ] && echo ", window" || echo ", full screen")"
echo "start-up question shown $question_ms ms after the start"
echo "match screen: $memory, Mesa's LLVM $llvm"
echo "medians over $windows parts of $((seconds / windows)) s (the countdown: one part of 4 s):"
for who in program server; do
  awk -v who="$who" -v pm="${medians[${who}_menu]}" -v pc="${medians[${who}_countdown]}" \
    -v pt="${medians[${who}_match]}" -v pp="${medians[${who}_paused]}" \
    -v pb="${medians[${who}_bare]}" -v pa="${medians[${who}_bare_at_once]}" 'BEGIN {
      printf "  %-7s menu %.2f %%, countdown %.2f %%, match %.2f %%, paused match %.2f %%, bare window %.2f %% (drawing at once %.2f %%)\n",
        (who == "program" ? "program" : "Xvfb"), pm, pc, pt, pp, pb, pa
    }'
done
echo "wake-ups by thread (audio driver $audio_driver):"
for name in menu countdown match paused bare bare_at_once; do
  echo "  $name: ${wakes[$name]}"
done

if [ -n "${PERF_DATA:-}" ]; then
  perf report -i "$PERF_DATA" --stdio 2>/dev/null | sed -n '/^# Samples/p'
  # The music's decoding thread has no name of its own: threads are told apart by id
  # (the main thread's id is the program's), and by the libraries they run in.
  echo "match screen, samples by thread (name, id) and library:"
  perf script -i "$PERF_DATA" -F comm,tid,ip,dso 2>/dev/null |
    awk '{ d = $NF; gsub(/[()]/, "", d); sub(/.*\//, "", d); print $1, $2, d }' |
    sort | uniq -c | sort -k3,3n -k1,1rn
  echo "match screen, samples by function (self), the first 25:"
  perf report -i "$PERF_DATA" --no-children --sort dso,sym -g none --stdio 2>/dev/null |
    grep '%' | awk 'NR <= 25'
fi
