#!/usr/bin/env bash
# The audio device rests while nothing plays: on the menu and in a paused match the kit
# has let it go, so SDL's audio thread is gone (or, just let go, wakes no more); while
# the music plays it wakes at the buffer rate; and the program ends cleanly at rest. No
# device lock is held to stop the thread (SDL's drivers whose threads need the lock,
# PipeWire's, then never let the device close). SDL's dummy driver stands in for a sound
# card: it waits between buffers as a card's driver does (about 43 times a second at
# 1024 frames) and writes nothing. Two runs: ended with SIGTERM in the paused match, and
# by the display going away on the menu.
# Arguments: the program, the data pack and a scratch folder.
set -euo pipefail

out_root="${3:-/tmp}/desktop-audio-rest"
rm -rf "$out_root"
mkdir -p "$out_root"
source "$(dirname "$0")/lib/run_copy.sh"
run_dir=$(make_run_copy "$1" "$2" "$out_root/run")

log() { echo "audio rest: [${SECONDS}s] $*"; }

source "$(dirname "$0")/lib/x_session.sh"
source "$(dirname "$0")/lib/screens.sh"

fail() { fail_showing_screen "audio rest ($run)" "$@"; }

# Voluntary context switches of the program's audio threads (SDL names them
# SDLAudioP<n>), summed: none while the device rests.
audio_thread_switches() {
  local t total=0
  for t in /proc/"$program_pid"/task/*; do
    if [[ $(cat "$t/comm" 2>/dev/null) == SDLAudioP* ]]; then
      total=$((total + $(awk '/^voluntary_ctxt_switches/ { print $2 }' "$t/status")))
    fi
  done
  echo $total
}

# Wake-ups of the audio threads per second, over two seconds (a thread that ends
# meanwhile takes its count with it: only a rise counts).
audio_wakeups_per_second() {
  local a b
  a=$(audio_thread_switches)
  sleep 2
  b=$(audio_thread_switches)
  [ "$b" -ge "$a" ] || { echo 0 && return 0; }
  echo $(((b - a) / 2))
}

# At rest the device is closed: no thread wakes (one may finish its last buffer); a
# running device wakes at the buffer rate.
expect_rest() {  # expect_rest WHERE
  local n
  sleep 0.5
  n=$(audio_wakeups_per_second)
  log "$run: $1: the audio thread woke $n times a second"
  [ "$n" -le 2 ] || fail "the audio device does not rest $1 ($n wake-ups a second)"
}
expect_running() {  # expect_running WHERE
  local n
  n=$(audio_wakeups_per_second)
  log "$run: $1: the audio thread woke $n times a second"
  [ "$n" -ge 20 ] || fail "the audio device does not run $1 ($n wake-ups a second)"
}

start_program() {
  start_xvfb 640x480 "$out/xvfb.log" || fail "Xvfb did not start"
  cp "$run_dir/Settings.dat" "$out/Settings.dat"
  (cd "$run_dir" && exec env SDL_AUDIODRIVER=dummy ./quillmoor >"$out/program.log" 2>&1) &
  program_pid=$!
  answer_question Return
  wait_screen 20 menu is_menu || fail "no menu"
}

# Ended with SIGTERM while the match is paused: exit code 0 and nothing printed but the
# web address.
run=paused-sigterm
out="$out_root/$run"
mkdir -p "$out"
start_program
expect_rest "on the menu"
xdotool key Return
wait_screen 20 full is_match_clock || fail "no timer screen"
xdotool key space
wait_screen 8 countdown is_countdown || fail "no start countdown after Space"
wait_screen 15 running is_match_clock || fail "no clock after the countdown"
expect_running "while the clock runs and the music plays"
xdotool key space
sleep 1
shot paused-a
sleep 1.5
shot paused-b
[ "$(changed_pixels "$out/paused-a.png" "$out/paused-b.png" 560x230+40+50)" -eq 0 ] ||
  fail "the clock did not stop on Space"
expect_rest "in the paused match"
xdotool key space
sleep 1
expect_running "when the match goes on"
xdotool key space
sleep 1
expect_rest "in the match paused again"
kill -TERM "$program_pid"
wait_exit 8 "the program did not end within 8 s of SIGTERM with its audio device at rest"
[ -z "$(without_web_address "$out/program.log")" ] ||
  fail "the program printed: $(without_web_address "$out/program.log" | head -n 3)"
log "$run: passed"
stop_session

# The display lost on the menu: the one line about it and exit code 1.
run=menu-display-lost
out="$out_root/$run"
mkdir -p "$out"
start_program
expect_rest "on the menu"
kill -TERM "$xvfb_pid"
end=$((SECONDS + 8))
while kill -0 "$program_pid" 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "still running 8 s after the display went away"
rc=0
wait "$program_pid" || rc=$?
program_pid=""
[ "$rc" -eq 1 ] || fail "exit code $rc, expected 1"
[ "$(without_web_address "$out/program.log")" = "quillmoor: the display was lost" ] ||
  fail "not exactly the one line about the lost display: $(head -n 3 "$out/program.log")"
log "$run: passed"
stop_session
