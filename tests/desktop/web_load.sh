#!/usr/bin/env bash
# Bad and heavy clients at the web server while a match runs in the real window: the
# program built with the time of every frame logged (tests/quillmoor_frame_probe) runs a
# 9-minute match; for 20 s nothing asks it, then other processes send malformed requests,
# a 100 KB header, 10 MB bodies, headers a byte a second and a client that sends nothing,
# 500 connections at once and 100 event streams at once. Checks: each bad request is
# refused or cut off (the slow ones within the 10 s limit), nothing hangs, at most 64
# streams open and the rest 503; afterwards the program still answers, its memory grew
# by less than 50 MB, and its frame pace held: frame gaps under the load have a median
# within 20 % of the quiet one's and a 99th percentile under 3 times the quiet one's.
# Prints the figures.
# Arguments: the program, the data pack and the build folder (with the probe).
set -euo pipefail

out_root="${3:-/tmp}/desktop-web-load"
rm -rf "$out_root"
mkdir -p "$out_root"
probe="${3:-/tmp}/tests/quillmoor_frame_probe"
source "$(dirname "$0")/lib/run_copy.sh"
run_dir=$(make_run_copy "$probe" "$2" "$out_root/run")
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3

log() { echo "web_load: [${SECONDS}s] $*"; }

source "$here/lib/x_session.sh"
step=start
out="$out_root"
fail() { fail_showing_screen "web_load ($step)" "$@"; }
source "$here/lib/screens.sh"
source "$here/lib/web.sh"

write_network_ini "$run_dir" off 314159
# A 9-minute match (the stored form: a byte 0x0A is written as 0x0D 0x0A).
"$python" - "$run_dir/Settings.dat" <<'EOF'
import struct, sys
record = struct.pack("<4xii4x255s255sBx", 9, 0, b"sound/bgm.mp3", b"sound/victory.mp3", 1)
open(sys.argv[1], "wb").write(record.replace(b"\n", b"\r\n"))
EOF

# The steady clock the probe writes (CLOCK_MONOTONIC), in seconds.
mono() { "$python" -c 'import time; print("%.6f" % time.monotonic())'; }

start_xvfb 640x480 "$out_root/xvfb.log" || fail "Xvfb did not start"
(cd "$run_dir" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
  PROBE_LOG="$out/frames.txt" ./quillmoor >"$out/program.log" 2>&1) &
program_pid=$!
answer_question Escape
port=$(web_port) || fail "no audience display address on the output"
wait_screen 20 menu is_menu || fail "no menu"
xdotool mousemove 320 160
xdotool key Return
wait_screen 20 timer is_match_clock || fail "no timer screen"
xdotool key space
wait_screen 8 countdown is_countdown || fail "no start countdown"
wait_screen 15 running is_match_clock || fail "no clock after the countdown"
base="http://127.0.0.1:$port"
request state-before GET "$base/api/state"
[ "$status" = 200 ] && grep -q '"phase":"running"' "$out/answers/state-before.body" ||
  fail "the clock does not run: $status $(cat "$out/answers/state-before.body")"
log "the clock runs; port $port"

step=quiet
sleep 2
quiet_from=$(mono)
sleep 20
quiet_to=$(mono)
rss_before=$(vm_kb "$program_pid" VmRSS)
hwm_before=$(vm_kb "$program_pid" VmHWM)
log "quiet: 20 s; VmRSS $rss_before kB, VmHWM $hwm_before kB"

step=load
load_from=$(mono)
"$python" "$here/lib/web_load.py" "$port" "$program_pid" slowloris >"$out/slowloris.txt" 2>&1 &
slow_pid=$!
"$python" "$here/lib/web_load.py" "$port" "$program_pid" malformed >"$out/malformed.txt" 2>&1 ||
  fail "malformed requests: $(grep FAILED "$out/malformed.txt")"
log "load: $(grep -c '^malformed' "$out/malformed.txt") malformed requests refused or cut off"

# With curl: a 100 KB header and 10 MB bodies, announced and chunked: refused with one of
# the answers given, or cut off (000), within seconds.
big_header="X-Big: $(head -c 100000 /dev/zero | tr '\0' a)"
head -c 10485760 /dev/zero >"$out/body.bin"
refused() {  # refused WHAT "STATUS..." NAME METHOD URL [curl options...]
  local what=$1 allowed=" $2 000 " t0=$SECONDS
  shift 2
  request "$@"
  [[ "$allowed" == *" $status "* ]] || fail "$what: $status"
  [ $((SECONDS - t0)) -le 5 ] || fail "$what took $((SECONDS - t0)) s"
  echo "$what: $status (curl $curl_rc)" >>"$out/curl-load.txt"
}
refused "100 KB header" "400 413 431" big-header GET "$base/api/state" -H "$big_header"
refused "100 KB header on a command" "400 413 431" big-header-command POST "$base/api/command/toggle" -H "$big_header"
refused "10 MB body" 413 big-body POST "$base/api/command/toggle" --data-binary "@$out/body.bin"
refused "10 MB body, chunked" 413 big-chunked POST "$base/api/command/toggle" \
  --data-binary "@$out/body.bin" -H "Transfer-Encoding: chunked"
# With the PIN: refused before the command is carried out, not cut off after it.
refused "10 MB body, chunked, with the PIN" 413 big-chunked-pin POST "$base/api/command/toggle" \
  --data-binary "@$out/body.bin" -H "Transfer-Encoding: chunked" -H "X-Quillmoor-Pin: 314159"
request state-chunked GET "$base/api/state"
grep -q '"phase":"running"' "$out/answers/state-chunked.body" ||
  fail "a command with a body was carried out: $(cat "$out/answers/state-chunked.body")"
refused "10 MB body, chunked, on GET" 413 big-chunked-state POST "$base/api/state" \
  --data-binary "@$out/body.bin" -H "Transfer-Encoding: chunked"
refused "10 MB body on GET" 413 big-get GET "$base/" --data-binary "@$out/body.bin"
rm -f "$out/body.bin"
log "load: $(tr '\n' ';' <"$out/curl-load.txt")"

"$python" "$here/lib/web_load.py" "$port" "$program_pid" connections >"$out/connections.txt" 2>&1 ||
  fail "$(cat "$out/connections.txt")"
log "load: $(cat "$out/connections.txt")"
wait "$slow_pid" || fail "$(cat "$out/slowloris.txt")"
log "load: $(tr '\n' ';' <"$out/slowloris.txt")"
"$python" "$here/lib/web_load.py" "$port" "$program_pid" streams >"$out/streams.txt" 2>&1 ||
  fail "$(cat "$out/streams.txt")"
log "load: $(cat "$out/streams.txt")"
load_to=$(mono)

step=after
kill -0 "$program_pid" 2>/dev/null || fail "the program ended under the load"
request state-after GET "$base/api/state"
[ "$status" = 200 ] && grep -q '"phase":"running"' "$out/answers/state-after.body" ||
  fail "no state after the load: $status"
request page-after GET "$base/"
[ "$status" = 200 ] || fail "no page after the load: $status"
shot after
is_match_clock "$out/after.png" || fail "no running clock in the window after the load"
rss_after=$(vm_kb "$program_pid" VmRSS)
hwm_after=$(vm_kb "$program_pid" VmHWM)
log "after: VmRSS $rss_after kB (+$((rss_after - rss_before))), VmHWM $hwm_after kB (+$((hwm_after - hwm_before)))"
[ $((rss_after - rss_before)) -lt 51200 ] && [ $((hwm_after - hwm_before)) -lt 51200 ] ||
  fail "the memory grew by 50 MB or more"

# The frames' log is written 30 frames at a time: wait until it covers the load.
sleep 2
"$python" - "$out/frames.txt" "$quiet_from" "$quiet_to" "$load_from" "$load_to" <<'EOF' ||
import statistics, sys
times = [float(line) for line in open(sys.argv[1]) if line.strip()]
quiet_from, quiet_to, load_from, load_to = map(float, sys.argv[2:6])
def gaps(a, b):
    inside = [t for t in times if a <= t <= b]
    return sorted((y - x) * 1000 for x, y in zip(inside, inside[1:]))
def figures(g):
    return statistics.median(g), g[min(len(g) - 1, int(0.99 * len(g)))], g[-1]
quiet, load = gaps(quiet_from, quiet_to), gaps(load_from, load_to)
if len(quiet) < 100 or len(load) < 100:
    sys.exit("too few frames: %d quiet, %d under the load" % (len(quiet), len(load)))
q, l = figures(quiet), figures(load)
print("frame gaps, ms: quiet (%d): median %.2f, p99 %.2f, worst %.2f; under the load (%d, %.1f s): "
      "median %.2f, p99 %.2f, worst %.2f; ratios: median %.3f, p99 %.2f"
      % (len(quiet), *q, len(load), load_to - load_from, *l, l[0] / q[0], l[1] / q[1]))
if abs(l[0] / q[0] - 1) > 0.2 or l[1] >= 3 * q[1]:
    sys.exit("the frame pace changed under the load")
EOF
  fail "frame pace"
log "passed"
