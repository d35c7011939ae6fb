#!/usr/bin/env bash
# How late the timer's sound cues leave the mixer, against the frame that shows their
# digit or second, for audio buffer sizes and SDL audio drivers; and whether the mixer
# keeps up with each buffer size (no gaps).
#   scripts/measure/cue_latency.sh BUILD-DIR [MATCHES] [DRIVERS] [SAMPLES]
#     MATCHES  matches played per run (default 3); each gives 7 cues: the count sound at
#              the countdown's "3", "2", "1", the warning at 00:03, 00:02, 00:01 and the
#              whistle at 00:00
#     DRIVERS  SDL audio drivers, e.g. "disk dummy" (default "disk dummy")
#     SAMPLES  device buffer sizes in sample frames (default "1024 512")
# The real program is rebuilt from BUILD-DIR's libraries with the probes of
# cue_latency_probe.cpp, run under Xvfb from a linked copy of BUILD-DIR/run with a
# Settings.dat of 00:05 and driven with xdotool: Enter (the timer), then Space, wait,
# R, once per match. With CUE_LATENCY_KEEP set to a folder, the probe logs are kept there.
set -euo pipefail

build_dir=$(cd "${1:?usage: $0 BUILD-DIR [MATCHES] [DRIVERS] [SAMPLES]}" && pwd)
matches=${2:-3}
drivers=${3:-disk dummy}
sizes=${4:-1024 512}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
run_dir="$build_dir/run"

source "$(dirname "$0")/../../tests/desktop/lib/x_session.sh"
scratch=$(mktemp -d)
cleanup() {
  stop_session || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# The probed program: the same libraries as the real one, with six calls wrapped.
wraps="SDL_OpenAudioDevice SDL_PauseAudioDevice SDL_CreateRenderer SDL_RenderPresent _ZN3kit9LoadSoundEPKci _ZN3kit9PlaySoundEiNS_8PlayModeEb"
wrap_flags=""
for w in $wraps; do wrap_flags+=" -Wl,--wrap=$w"; done
# shellcheck disable=SC2046,SC2086
c++ -std=c++20 -O2 -g -Wall -Wextra -I"$source_dir" -I"$source_dir/kit/include" \
  $(pkg-config --cflags sdl2) "$here/cue_latency_probe.cpp" -o "$scratch/quillmoor" $wrap_flags \
  "$build_dir/libquillmoor_program.a" "$build_dir/kit/libkit.a" \
  $(pkg-config --libs sdl2 fontconfig freetype2 libmpg123) -lm

for item in image sound font; do ln -s "$run_dir/$item" "$scratch/$item"; done
# 00:05, the pack's music and victory sound, red on the left (the program's stored form).
python3 - "$scratch/Settings.dat" <<'EOF'
import struct, sys
record = struct.pack("<4xii4x255s255sBx", 0, 5, b"sound/bgm.mp3", b"sound/victory.mp3", 1)
open(sys.argv[1], "wb").write(record.replace(b"\n", b"\r\n"))
EOF

start_xvfb 640x480 /dev/null

# run_matches DRIVER SAMPLES LOG
run_matches() {
  (cd "$scratch" && exec env SDL_AUDIODRIVER="$1" SDL_DISKAUDIOFILE=/dev/null \
    PROBE_SAMPLES="$2" PROBE_LOG="$3" ./quillmoor >"$scratch/program.log" 2>&1) &
  program_pid=$!
  answer_window_mode
  sleep 2
  xdotool mousemove 320 160  # keys go to the window under the pointer
  xdotool key Return
  sleep 3
  local m
  for ((m = 0; m < matches; m++)); do
    xdotool key space
    sleep 12  # the countdown, five seconds of clock and the whistle
    xdotool key r
    sleep 1
  done
  kill -TERM "$program_pid"  # SDL turns it into a quit: the program ends normally
  wait "$program_pid" || true
  program_pid=""
}

for driver in $drivers; do
  for samples in $sizes; do
    log="$scratch/probe-$driver-$samples.log"
    run_matches "$driver" "$samples" "$log"
    [ -n "${CUE_LATENCY_KEEP:-}" ] && cp "$log" "$CUE_LATENCY_KEEP/"
    python3 - "$log" "$driver" "$samples" <<'EOF'
import statistics, sys

path, driver, want = sys.argv[1], sys.argv[2], int(sys.argv[3])
loads, plays, frames, mixes, pauses = {}, [], [], [], []
device = None
for line in open(path):
    f = line.split()
    if f[0] == "device":
        device = (int(f[1]), int(f[2]), f[4], f[5])
    elif f[0] == "L":
        loads[int(f[3])] = f[5]
    elif f[0] == "P":
        plays.append((float(f[1]), float(f[2]), int(f[3])))
    elif f[0] == "F":
        frames.append((float(f[1]), float(f[2])))
    elif f[0] == "M":
        mixes.append((float(f[1]), float(f[2]), int(f[3]), int(f[4])))
    elif f[0] == "D":
        pauses.append((float(f[2]), int(f[4])))  # when it returned, 1 paused / 0 resumed

rate, samples, name, renderer = device
print("== driver %s, buffer %d frames asked, %d obtained at %d Hz (%.1f ms); renderer %s"
      % (name, want, samples, rate, 1000.0 * samples / rate, renderer))
if not mixes:
    print("   the driver never called the mixer")
    sys.exit(0)

# Which handle is which: the timer screen loads count, start whistle, click, warning,
# end whistle, music and victory in that order; both whistles share a file name.
whistles = sorted(h for h, p in loads.items() if p.endswith("whistle.mp3"))
kinds = {}
for h, p in loads.items():
    if p.endswith("start_count.mp3"):
        kinds[h] = "count"
    elif p.endswith("menu_3.mp3"):
        kinds[h] = "warning"
whistles_by_visit = [whistles[i:i + 2] for i in range(0, len(whistles), 2)]
for pair in whistles_by_visit:
    if len(pair) == 2:
        kinds[pair[1]] = "whistle"

def ms(x):
    return "%6.1f" % (1000.0 * x)

rows = {}
for called, returned, h in plays:
    kind = kinds.get(h)
    if kind is None:
        continue
    frame = next((fr for fr in frames if fr[0] >= returned), None)  # the cue's frame
    mix = next((m for m in mixes if m[0] >= returned), None)  # first buffer with it
    if frame is None or mix is None:
        continue
    audible = next((m for m in mixes if m[0] >= returned and m[3] > 0), None)
    rows.setdefault(kind, []).append((mix[1] - frame[1], mix[1] - returned,
                                      (audible[1] - frame[1]) if audible else None))

print("   cue       n  first sample leaves the mixer, ms after the frame is shown"
      "  (median, min, max)  | after the play call (median, max)")
everything = []
for kind in ("count", "warning", "whistle"):
    r = rows.get(kind, [])
    if not r:
        continue
    a = [x[0] for x in r]
    b = [x[1] for x in r]
    everything += a
    print("   %-8s %2d  %s %s %s  | %s %s" % (kind, len(r), ms(statistics.median(a)), ms(min(a)),
                                           ms(max(a)), ms(statistics.median(b)), ms(max(b))))
if everything:
    print("   all      %2d  median %s ms, max %s ms; a device then holds it for about one "
          "more buffer (%.1f ms) before it is heard" % (len(everything),
          ms(statistics.median(everything)), ms(max(everything)), 1000.0 * samples / rate))

# The device at rest: paused while no voice plays (the first call only starts it).
period = samples / rate
rests = [t for t, p in pauses if p == 1]
wakes = [t for t, p in pauses if p == 0][1:]
if rests:
    paused = 0.0
    for i, (t, p) in enumerate(pauses):
        if p == 1:
            until = next((u for u, q in pauses[i + 1:] if q == 0), mixes[-1][1])
            paused += until - t
    after = [next(m[0] for m in mixes if m[0] >= t) - t for t in wakes
             if any(m[0] >= t for m in mixes)]
    print("   device paused %d times, resumed %d times, at rest %.0f %% of %.1f s; first mix "
          "after a resume: median %s ms, max %s ms" % (len(rests), len(wakes),
          100 * paused / (mixes[-1][1] - mixes[0][0]), mixes[-1][1] - mixes[0][0],
          ms(statistics.median(after)) if after else "-", ms(max(after)) if after else "-"))
else:
    print("   device never paused")

# Keeping up: how long a mix takes, and how regularly the driver asks for buffers while
# the device runs (not across a rest).
durations = [m[1] - m[0] for m in mixes]
starts = [m[0] for m in mixes]
gaps = [b - a for a, b in zip(starts, starts[1:])
        if not any(a <= t <= b for t in rests)]
gaps.sort()
p99 = gaps[int(0.99 * (len(gaps) - 1))]
produced = sum(m[2] for m in mixes) / rate
elapsed = mixes[-1][1] - mixes[0][0]
late = sum(1 for g in gaps if g > 2 * period)
print("   mixing: %d buffers, mix time median %.3f ms, max %.3f ms (of a %.1f ms buffer)"
      % (len(mixes), 1000 * statistics.median(durations), 1000 * max(durations), 1000 * period))
print("   requests: interval median %.2f ms, 99th percentile %.2f ms, max %.2f ms; "
      "%d intervals over two buffers" % (1000 * statistics.median(gaps), 1000 * p99,
                                          1000 * gaps[-1], late))
print("   %.2f s of sound mixed in %.2f s" % (produced, elapsed))
shown = [b - a for a, b in frames]
print("   pictures sent to the window: %d, SDL_RenderPresent median %.1f ms, max %.1f ms"
      % (len(frames), 1000 * statistics.median(shown), 1000 * max(shown)))
EOF
  done
done
