#!/usr/bin/env bash
# The audio device's rest on real sound servers, two builds in one run: on PulseAudio
# (default driver) and PipeWire (default and pipewire drivers), each build in turn plays
# two 00:30 matches into a null output whose monitor is recorded with capture times:
#   latency   how long after each play call its sound reached the output (the program's
#             own sound log against the recording's clock), median and worst
#   wake-ups  of SDL's audio thread and of the whole program, a second, on the menu
#   CPU       % of one core of the program and of the sound server, on the menu and
#             while the music plays (medians of 2-s parts)
#   scripts/measure/sound_server_figures.sh BUILD-A BUILD-B
# Each build's program is linked again from its own libraries with
# tests/desktop/probe/sound_log_probe.cpp (a build of older sources too: only the kit's
# sound log and decoder are used). Results in a table on standard output; the runs'
# files stay in a scratch folder named at the end.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
scratch=$(mktemp -d)
source "$source_dir/tests/desktop/lib/x_session.sh"
source "$source_dir/tests/desktop/lib/screens.sh"
source "$source_dir/tests/desktop/lib/run_copy.sh"
source "$source_dir/tests/desktop/lib/sound_server.sh"
fail() {
  echo "sound server figures: $*" >&2
  exit 1
}
cleanup() {
  stop_session || true
  sound_server_stop
}
trap cleanup EXIT

cc -O2 -Wall -o "$scratch/monitor_recorder" "$here/monitor_recorder.c" -lpulse-simple -lpulse

# probe_for BUILD NAME: the probe linked from BUILD's libraries, in a run folder.
probe_for() {
  local build=$1 name=$2 src
  build=$(cd "$build" && pwd)
  src=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
  mkdir -p "$scratch/$name"
  # shellcheck disable=SC2046
  c++ -std=c++20 -O2 -I"$src" -I"$src/kit/include" -I"$src/kit/src" \
    "$source_dir/tests/desktop/probe/sound_log_probe.cpp" -o "$scratch/$name/probe" \
    "$build/libquillmoor_program.a" "$build/kit/libkit.a" \
    $(pkg-config --libs sdl2 fontconfig freetype2 libmpg123) -lm -ldl -pthread
  make_run_copy "$scratch/$name/probe" "$build/run" "$scratch/$name/run" >/dev/null
  /usr/bin/python3 - "$scratch/$name/run/Settings.dat" <<'EOF'
import struct, sys
record = struct.pack("<4xii4x255s255sBx", 0, 30, b"sound/bgm.mp3", b"sound/victory.mp3", 1)
open(sys.argv[1], "wb").write(record.replace(b"\n", b"\r\n"))
EOF
}

# CPU nanoseconds of every thread of the processes given.
cpu_ns() {
  local pid total=0 t
  for pid in "$@"; do
    for t in /proc/"$pid"/task/*/schedstat; do
      read -r ns _ <"$t" 2>/dev/null && total=$((total + ns))
    done
  done
  echo $total
}
# Voluntary and involuntary switches of the program's threads named like PATTERN.
switches() {  # switches PID PATTERN
  local t total=0 v n
  for t in /proc/"$1"/task/*; do
    [[ $(cat "$t/comm" 2>/dev/null) == $2 ]] || continue
    v=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$t/status")
    n=$(awk '/^nonvoluntary_ctxt_switches/ { print $2 }' "$t/status")
    total=$((total + v + n))
  done
  echo $total
}
server_pids() { printf '%s ' "${sound_server_pids[@]}"; }

# sample WHAT PARTS: PARTS parts of 2 s; one line each: program CPU %, server CPU %,
# audio thread and program wake-ups a second.
sample() {
  local what=$1 parts=$2 i p0 s0 a0 w0 p1 s1 a1 w1
  for ((i = 0; i < parts; i++)); do
    # shellcheck disable=SC2046
    p0=$(cpu_ns "$program_pid") s0=$(cpu_ns $(server_pids))
    a0=$(switches "$program_pid" 'SDLAudio*') w0=$(switches "$program_pid" '*')
    sleep 2
    # shellcheck disable=SC2046
    p1=$(cpu_ns "$program_pid") s1=$(cpu_ns $(server_pids))
    a1=$(switches "$program_pid" 'SDLAudio*') w1=$(switches "$program_pid" '*')
    echo "$what $(((p1 - p0) / 20000)) $(((s1 - s0) / 20000)) $(((a1 - a0) / 2)) $(((w1 - w0) / 2))"
  done
}

# measure SERVER DRIVER BUILD-NAME: one run; appends to $scratch/samples.txt (CPU in
# hundredths of a per cent) and the latencies to $scratch/latency.txt.
measure() {
  local server=$1 driver=$2 name=$3 out="$scratch/$1-$2-$3"
  mkdir -p "$out"
  sound_server_start "$server" "$out/server"
  output_add hdmi
  "$scratch/monitor_recorder" hdmi.monitor "$out/output.raw" "$out/output.times" &
  local recorder=$!
  wait_for 15 find "$out/output.raw" -size +0 >/dev/null || fail "the recording did not start"
  start_xvfb 640x480 "$out/xvfb.log"
  local env_driver=()
  [ "$driver" = default ] || env_driver=(SDL_AUDIODRIVER="$driver")
  (cd "$scratch/$name/run" && exec env -u SDL_AUDIODRIVER "${env_driver[@]}" \
    QUILLMOOR_SOUND_LOG="$out/sound.log" ./quillmoor >"$out/program.log" 2>&1) &
  program_pid=$!
  answer_question Return
  wait_screen 20 menu is_menu || fail "no menu ($server $driver $name)"
  sleep 2
  sample "$server/$driver/$name menu" 5 >>"$scratch/samples.txt"
  local m
  xdotool key Return
  wait_screen 20 full is_match_clock || fail "no timer screen"
  for m in 1 2; do
    xdotool key space
    sleep 7.5
    [ "$m" -eq 1 ] && sample "$server/$driver/$name match" 5 >>"$scratch/samples.txt"
    sleep $((m == 1 ? 14 : 24))
    click 20 270
    sleep 2
    xdotool key r
    sleep 1
  done
  # The old rest never lets SDL's PipeWire driver close: the end is not measured.
  kill -TERM "$program_pid" 2>/dev/null || true
  local end=$((SECONDS + 8))
  while kill -0 "$program_pid" 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 0.1; done
  if kill -0 "$program_pid" 2>/dev/null; then
    echo "$server/$driver/$name: did not end within 8 s of SIGTERM (killed)" >>"$scratch/endings.txt"
    kill -KILL "$program_pid"
  fi
  wait "$program_pid" 2>/dev/null || true
  program_pid=""
  kill -TERM "$recorder"
  wait "$recorder" || true
  stop_session || true
  sound_server_stop
  mkdir -p "$out/cues"
  local path
  for path in $(awk '$2 == "play" { print $3 }' "$out/sound.log" | sort -u); do
    "$scratch/$name/probe" --decode "$scratch/$name/run/$path" "$out/cues/${path//\//_}.raw"
  done
  /usr/bin/python3 "$source_dir/tests/desktop/lib/cue_onsets.py" "$out/output.raw" \
    "$out/sound.log" "$out/cues" --times "$out/output.times" >"$out/onsets.txt" || true
  sed -n "s|.*heard \\([-0-9.]*\\) ms after the play call.*|$server/$driver/$name \\1|p" \
    "$out/onsets.txt" >>"$scratch/latency.txt"
}

probe_for "$1" a
probe_for "$2" b
for combo in pulseaudio/default pipewire/default pipewire/pipewire; do
  for name in a b; do measure "${combo%/*}" "${combo#*/}" "$name"; done
done

/usr/bin/python3 - "$scratch" "$1" "$2" <<'EOF'
import statistics, sys
scratch, build_a, build_b = sys.argv[1:4]
samples = {}
for line in open(f"{scratch}/samples.txt"):
    key, where, prog, server, audio, woke = line.split()
    samples.setdefault((key, where), []).append((int(prog), int(server), int(audio), int(woke)))
latency = {}
for line in open(f"{scratch}/latency.txt"):
    key, ms = line.split()
    latency.setdefault(key, []).append(float(ms))
print(f"A = {build_a}\nB = {build_b}")
print("run                         cue latency ms     menu: audio/all wake-ups a s, CPU % prog/server   match: CPU % prog/server")
for key in sorted({k for k, _ in samples}):
    lat = latency.get(key, [])
    med = lambda rows, i: statistics.median(r[i] for r in rows)
    menu, match = samples.get((key, "menu"), []), samples.get((key, "match"), [])
    lat_text = f"{statistics.median(lat):6.1f} (max {max(lat):6.1f}, n {len(lat)})" if lat else "   none"
    print(f"{key:26s}  {lat_text}   {med(menu, 2):5.1f}/{med(menu, 3):5.1f}  {med(menu, 0) / 100:5.2f}/{med(menu, 1) / 100:5.2f}"
          f"        {med(match, 0) / 100:5.2f}/{med(match, 1) / 100:5.2f}")
EOF
[ -f "$scratch/endings.txt" ] && cat "$scratch/endings.txt"
echo "runs kept in $scratch"
