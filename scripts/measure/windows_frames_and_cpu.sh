#!/usr/bin/env bash
# The Windows build under Wine on a 640x480 virtual display, against the Linux binary on
# the same screen, in one run: the gaps between frames on the timer screen
# with the clock running (from a probe build of the exe that logs every kit::Present), and the
# CPU of the program (plus wineserver, and Xvfb) on that screen. CPU is % of one core from
# /proc/<pid>/stat, over SECONDS split into WINDOWS parts; medians.
#   scripts/measure/windows_frames_and_cpu.sh [SECONDS] [WINDOWS]
# Needs build-windows/ (scripts/build-windows.sh) and build/ (the Linux build).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
seconds=${1:-30}
windows=${2:-6}
win_build=$root/build-windows
linux_build=$root/build

source tests/desktop/lib/x_session.sh
source scripts/windows/wine.sh
scratch=$(mktemp -d)
cleanup() {
  stop_session || true
  wine_stop
  rm -rf "$scratch"
}
trap cleanup EXIT

# The probe exe: the program's libraries and main, kit::Present wrapped.
deps=$(sed -n 's/^QUILLMOOR_WINDOWS_DEPS:[A-Z]*=//p' "$win_build/CMakeCache.txt")
main_object=$(find "$win_build/CMakeFiles/quillmoor.dir" -name 'main.cpp.obj' | head -n1)
# shellcheck disable=SC2046
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -static -static-libgcc -static-libstdc++ \
  $(PKG_CONFIG_LIBDIR="$deps/lib/pkgconfig" pkg-config --cflags sdl2) \
  scripts/measure/frame_gaps_probe.cpp "$main_object" -o "$scratch/probe.exe" \
  -Wl,--wrap=_ZN3kit7PresentEv "$win_build/libquillmoor_program.a" "$win_build/kit/libkit.a" \
  $(PKG_CONFIG_LIBDIR="$deps/lib/pkgconfig" pkg-config --static --libs sdl2 freetype2 libmpg123) \
  -lwinmm -ladvapi32

mkdir -p "$scratch/win" "$scratch/linux"
for item in image sound font Settings.dat; do
  cp -r "$win_build/run/$item" "$scratch/win/"
  cp -r "$win_build/run/$item" "$scratch/linux/"
done
cp "$scratch/probe.exe" "$scratch/win/"
cp "$linux_build/run/quillmoor" "$scratch/linux/"

start_xvfb 640x480 /dev/null
# Wine's desktop on this display (it keeps the screen it started on).
wine_start "$win_build/wine-prefix"

hz=$(getconf CLK_TCK)
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# cpu NAME PID...: the median % of one core of the PIDs together over the parts.
cpu() {
  local name=$1 parts="" i t0 t1 c0 c1 pid
  shift
  for ((i = 0; i < windows; i++)); do
    c0=0
    for pid in "$@"; do c0=$((c0 + $(ticks "$pid"))); done
    t0=$(date +%s%N)
    sleep "$(awk -v s="$seconds" -v w="$windows" 'BEGIN { print s / w }')"
    c1=0
    for pid in "$@"; do c1=$((c1 + $(ticks "$pid"))); done
    t1=$(date +%s%N)
    parts+=" $(awk -v d=$((c1 - c0)) -v hz="$hz" -v ns=$((t1 - t0)) 'BEGIN { printf "%.2f", 100 * d / hz / (ns / 1e9) }')"
  done
  echo "$name %:$parts (median $(echo "$parts" | median))"
}

# Under Wine: Yes (full screen, the 640x480 screen itself; Wine frames a window itself
# without a window manager), sent to the question box only, once it is there.
answer_full_screen() {
  local end=$((SECONDS + 60)) box
  while [ $SECONDS -lt $end ]; do
    if xwininfo -root -tree | grep '"Quillmoor".*640x480+0+0' >/dev/null; then return 0; fi
    box=$(xwininfo -root -tree | awk '!found && index($0, "\"Quillmoor\"") {
        split($0, a, /\)  /); split(a[2], g, "x"); if (g[1] + 0 < 600) { print $1; found = 1 } }')
    if [ -n "$box" ]; then
      xdotool key --window "$box" Return 2>/dev/null || true
      sleep 5
    fi
    sleep 0.5
  done
  echo "no full-screen window" >&2
  return 1
}

# to_running_clock ANSWER: from the question to the timer screen with the clock running.
to_running_clock() {
  "$1"
  sleep 3
  xdotool mousemove 320 160
  xdotool key Return
  sleep 3
  xdotool key space
  sleep 7
}

# Windows exe under Wine: the program's process, and wineserver beside it.
(cd "$scratch/win" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
  PROBE_LOG="$scratch/frames.log" "$WINE" probe.exe >"$scratch/win.log" 2>&1) &
program_pid=$!
to_running_clock answer_full_screen
exe_pid=$(pgrep -n -f 'probe.exe' || true)
server_pid=$(pgrep -n -x wineserver64 || pgrep -n wineserver || true)
from_line=$(wc -l <"$scratch/frames.log")
echo "Windows exe under Wine, timer screen, clock running, $seconds s:"
cpu "  exe" "$exe_pid"
cpu "  wineserver" "$server_pid"
cpu "  Xvfb" "$xvfb_pid"
sync
tail -n +"$((from_line + 1))" "$scratch/frames.log" >"$scratch/match-frames.log"
kill "$program_pid" 2>/dev/null || true
wineserver_kill=$WINESERVER
"$wineserver_kill" -k 2>/dev/null || true
program_pid=""
/usr/bin/python3 - "$scratch/match-frames.log" <<'PY'
import statistics, sys
t = [float(x) for x in open(sys.argv[1]) if x.strip()]
gaps = sorted((b - a) * 1000 for a, b in zip(t, t[1:]))
if not gaps:
    sys.exit("no frames logged")
q = lambda p: gaps[min(len(gaps) - 1, int(p * len(gaps)))]
print(f"  frame gaps over {len(gaps)} frames: median {statistics.median(gaps):.2f} ms, "
      f"p5 {q(0.05):.2f}, p95 {q(0.95):.2f}, p99 {q(0.99):.2f}, max {gaps[-1]:.2f} ms; "
      f"{len(gaps) / (t[-1] - t[0]):.2f} frames/s")
PY
wine_start "$win_build/wine-prefix"

# The Linux binary on the same screen.
(cd "$scratch/linux" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
  ./quillmoor >"$scratch/linux.log" 2>&1) &
program_pid=$!
to_running_clock answer_window_mode
echo "Linux binary, timer screen, clock running, $seconds s:"
cpu "  program" "$program_pid"
cpu "  Xvfb" "$xvfb_pid"
