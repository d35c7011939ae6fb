#!/usr/bin/env bash
# The program's endings with pages watching: three event streams (curl -N /api/events)
# are attached when it ends
#   credits: through the menu's "終了" and the credits (151 frames, about 5 s): it ends
#     within 2 s of the credits' time;
#   sigterm: SIGTERM on the timer screen while the clock runs: it ends within 2 s.
# Either way with exit code 0, nothing bad on its output, and every stream ended by the
# server (curl's exit 0: the stream's last chunk came) within 2 s of the program's end.
# Runs each ending WEB_ENDINGS_REPEAT times (2).
# Arguments: the program, the data pack and a scratch folder.
set -euo pipefail

out_root="${3:-/tmp}/desktop-web-endings"
rm -rf "$out_root"
mkdir -p "$out_root"
source "$(dirname "$0")/lib/run_copy.sh"
run_dir=$(make_run_copy "$1" "$2" "$out_root/run")
repeat=${WEB_ENDINGS_REPEAT:-2}

log() { echo "web_endings: [${SECONDS}s] $*"; }

source "$(dirname "$0")/lib/x_session.sh"
run=start
out="$out_root"
fail() { fail_showing_screen "web_endings ($run)" "$@"; }
source "$(dirname "$0")/lib/screens.sh"
source "$(dirname "$0")/lib/web.sh"

start_xvfb 640x480 "$out_root/xvfb.log" || fail "Xvfb did not start"
write_network_ini "$run_dir" off 271828

stream_pids=()
end_streams() {
  local pid
  for pid in "${stream_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  stream_pids=()
}
on_exit() {
  local status=$?
  end_streams
  (exit $status)
  end_session_on_exit
}
trap on_exit EXIT

# Seconds since the epoch, to the microsecond, as a number awk reads.
now() { echo "${EPOCHREALTIME/,/.}"; }
later_than() { awk -v a="$1" -v b="$2" -v s="$3" 'BEGIN { exit !(a - b > s) }'; }

run_ending() {  # run_ending ENDING N
  local ending=$1 i
  run="$ending #$2"
  out="$out_root/$ending-$2"
  mkdir -p "$out"
  (cd "$run_dir" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/audio.raw" \
    ./quillmoor >"$out/program.log" 2>&1) &
  program_pid=$!
  answer_question Escape
  port=$(web_port) || fail "no audience display address on the output"
  wait_screen 20 menu is_menu || fail "no menu"
  xdotool mousemove 320 160
  for i in 1 2 3; do
    curl -sS -N --max-time 60 "http://127.0.0.1:$port/api/events" >"$out/stream-$i.txt" \
      2>"$out/stream-$i.err" &
    stream_pids+=($!)
  done
  stream_has() { grep -c "$2" "$out/stream-$1.txt" 2>/dev/null | grep -v '^0$'; }
  for i in 1 2 3; do
    wait_for 5 stream_has $i '"screen":"menu"' >/dev/null || fail "stream $i got no state"
  done

  local asked
  if [ "$ending" = credits ]; then
    xdotool key Up
    sleep 0.3
    xdotool key Return
    wait_for 5 stream_has 1 '"screen":"credits"' >/dev/null || fail "no credits on the stream"
    asked=$(now)
    limit=$(awk 'BEGIN { print 151 / 30 + 2 }')
  else
    xdotool key Return
    wait_screen 20 timer is_match_clock || fail "no timer screen"
    xdotool key space
    wait_screen 8 countdown is_countdown || fail "no start countdown after Space"
    wait_screen 15 running is_match_clock || fail "no clock after the countdown"
    for i in 1 2 3; do
      wait_for 5 stream_has $i '"phase":"running"' >/dev/null || fail "stream $i: no running clock"
    done
    asked=$(now)
    kill -TERM "$program_pid"
    limit=2
  fi

  while kill -0 "$program_pid" 2>/dev/null && ! later_than "$(now)" "$asked" "$limit"; do
    sleep 0.05
  done
  local ended
  ended=$(now)
  if kill -0 "$program_pid" 2>/dev/null; then
    kill -KILL "$program_pid" 2>/dev/null || true
    fail "still running $limit s after the ending"
  fi
  local rc=0
  wait "$program_pid" || rc=$?
  program_pid=""
  [ "$rc" -eq 0 ] || fail "exit code $rc"
  ! grep -E -i 'X Error|malloc|corrupted|double free|segmentation|Aborted|Sanitizer|runtime error|terminate called' \
    "$out/program.log" || fail "bad output"

  local pid curl_rc n=0
  for pid in "${stream_pids[@]}"; do
    n=$((n + 1))
    while kill -0 "$pid" 2>/dev/null && ! later_than "$(now)" "$ended" 2; do sleep 0.05; done
    kill -0 "$pid" 2>/dev/null && fail "stream $n still open 2 s after the program ended"
    curl_rc=0
    wait "$pid" || curl_rc=$?
    [ "$curl_rc" -eq 0 ] || fail "stream $n ended with curl's $curl_rc: $(cat "$out/stream-$n.err")"
  done
  stream_pids=()
  log "$run: passed (ended $(awk -v a="$ended" -v b="$asked" 'BEGIN { printf "%.2f", a - b }') s after it was asked, exit 0, 3 streams ended)"
}

passed=0
for ending in credits sigterm; do
  for ((n = 1; n <= repeat; n++)); do
    run_ending "$ending" "$n"
    passed=$((passed + 1))
  done
done
log "passed $passed runs"
