#!/usr/bin/env bash
# The program's CPU cost on the timer screen with the clock running, with its web server
# idle, with 10 event streams attached (curl -N), and under the bad and heavy clients of
# tests/desktop/web_load.sh (repeated for as long as a window lasts). The three are
# measured in interleaved windows (utime + stime from /proc/PID/stat), so that a busy
# spell of a shared machine spreads over all of them: the median % of one core per
# condition and its ratio to the idle one.
#   scripts/measure/web_cpu.sh BUILD-DIR [ROUNDS] [SECONDS-PER-WINDOW]
set -euo pipefail

build_dir=$(cd "${1:?usage: $0 BUILD-DIR [ROUNDS] [SECONDS]}" && pwd)
rounds=${2:-3}
window=${3:-10}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
desktop="$source_dir/tests/desktop"
python=/usr/bin/python3
out=$(mktemp -d)

source "$desktop/lib/run_copy.sh"
run_dir=$(make_run_copy "$build_dir/run/quillmoor" "$build_dir/pack" "$out/run")
source "$desktop/lib/x_session.sh"
fail() { fail_showing_screen web_cpu "$@"; }
source "$desktop/lib/screens.sh"
source "$desktop/lib/web.sh"

load_pid=""
stream_pids=()
stop_clients() {
  local pid
  for pid in "${stream_pids[@]}" $load_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  stream_pids=()
  load_pid=""
}
cleanup() {
  local status=$?
  stop_clients
  (exit $status)
  end_session_on_exit
}
trap cleanup EXIT

write_network_ini "$run_dir" off 314159
"$python" - "$run_dir/Settings.dat" <<'EOF'
import struct, sys
record = struct.pack("<4xii4x255s255sBx", 9, 0, b"sound/bgm.mp3", b"sound/victory.mp3", 1)
open(sys.argv[1], "wb").write(record.replace(b"\n", b"\r\n"))
EOF

start_xvfb 640x480 "$out/xvfb.log" || fail "Xvfb did not start"
(cd "$run_dir" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
  ./quillmoor >"$out/program.log" 2>&1) &
program_pid=$!
answer_question Escape
port=$(web_port) || fail "no address"
wait_screen 20 menu is_menu || fail "no menu"
xdotool mousemove 320 160
xdotool key Return
wait_screen 20 timer is_match_clock || fail "no timer screen"
xdotool key space
wait_screen 20 running is_match_clock || fail "no clock after the countdown"
sleep 2

start_condition() {
  case $1 in
    idle) ;;
    streams)
      local i
      for i in 1 2 3 4 5 6 7 8 9 10; do
        curl -sS -N "http://127.0.0.1:$port/api/events" >/dev/null 2>&1 &
        stream_pids+=($!)
      done
      ;;
    load)
      (
        body="$out/body.bin"
        head -c 10485760 /dev/zero >"$body"
        big="X-Big: $(head -c 100000 /dev/zero | tr '\0' a)"
        while :; do
          "$python" "$desktop/lib/web_load.py" "$port" "$program_pid" slowloris >/dev/null 2>&1 &
          "$python" "$desktop/lib/web_load.py" "$port" "$program_pid" malformed >/dev/null 2>&1 || true
          curl -s -o /dev/null -H "$big" "http://127.0.0.1:$port/api/state" || true
          curl -s -o /dev/null --data-binary "@$body" "http://127.0.0.1:$port/api/command/toggle" || true
          "$python" "$desktop/lib/web_load.py" "$port" "$program_pid" connections >/dev/null 2>&1 || true
          "$python" "$desktop/lib/web_load.py" "$port" "$program_pid" streams >/dev/null 2>&1 || true
          wait
        done
      ) &
      load_pid=$!
      ;;
  esac
  sleep 1  # the clients settle before the window opens
}

hz=$(getconf CLK_TCK)
ticks() { awk '{ print $14 + $15 }' "/proc/$program_pid/stat"; }
declare -A parts
for ((r = 1; r <= rounds; r++)); do
  for condition in idle streams load; do
    start_condition $condition
    c0=$(ticks)
    t0=$(date +%s%N)
    sleep "$window"
    c1=$(ticks)
    t1=$(date +%s%N)
    stop_clients
    pct=$(awk -v c=$((c1 - c0)) -v hz="$hz" -v ns=$((t1 - t0)) 'BEGIN { printf "%.2f", 100 * c / hz / (ns / 1e9) }')
    parts[$condition]+=" $pct"
    echo "round $r, $condition: $pct % of one core"
  done
done
kill -0 "$program_pid" || fail "the program ended"
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
idle=$(median <<<"${parts[idle]}")
echo "medians of $rounds windows of $window s, % of one core (the program's utime + stime):"
for condition in idle streams load; do
  m=$(median <<<"${parts[$condition]}")
  awk -v c=$condition -v m="$m" -v i="$idle" -v all="${parts[$condition]}" \
    'BEGIN { printf "%-8s %6.2f %%  (%s)  ratio to idle %.2f\n", c, m, all, (i > 0 ? m / i : 0) }'
done
