#!/usr/bin/env bash
# The web interface over a real network: a second host in a network namespace, joined to
# this computer by a veth pair, asks the real program's server with curl.
#   lan-off: Network.ini says lan = off. The second host's connection is refused; this
#     computer's over 127.0.0.1 is answered.
#   lan-on: lan = on. The second host reads the audience display and the state; its
#     commands need the PIN (none or a wrong one: 401; the right one on the timer
#     screen: 200 and the window counts down). Six wrong PINs from one of its addresses:
#     the sixth and then the right PIN are 429, while 127.0.0.1 and its other address
#     still command. A Host that is not this computer's is refused (421) from either
#     side; paths that try to leave the pack's web/ folder are 404; the PIN is in no
#     answer and never on the program's output.
# Needs CAP_NET_ADMIN (run as root, as CI does); exits 77 (skipped) without it.
# Arguments: the program, the data pack and a scratch folder.
set -euo pipefail

out_root="${3:-/tmp}/desktop-web-network"
rm -rf "$out_root"
mkdir -p "$out_root"
source "$(dirname "$0")/lib/run_copy.sh"
run_dir=$(make_run_copy "$1" "$2" "$out_root/run")

log() { echo "web_network: [${SECONDS}s] $*"; }

source "$(dirname "$0")/lib/x_session.sh"
step=start
out="$out_root"
fail() { fail_showing_screen "web_network ($step)" "$@"; }
source "$(dirname "$0")/lib/screens.sh"
source "$(dirname "$0")/lib/web.sh"

on_exit() {
  local status=$?
  remove_second_host
  (exit $status)
  end_session_on_exit
}
trap on_exit EXIT

# A PIN no number in an answer could be mistaken for (the remaining milliseconds are
# below 180000).
pin=$(printf '%d%05d' $((5 + RANDOM % 5)) $((RANDOM % 100000)))
wrong_pin=$(printf '%06d' $(((10#$pin + 1) % 1000000)))

second_host
log "second host (namespace of pid $ns_pid) at $there_ip and $there_ip2, this computer at $here_ip"

start_xvfb 640x480 "$out_root/xvfb.log" || fail "Xvfb did not start"

start_program() {  # start_program LAN
  write_network_ini "$run_dir" "$1" "$pin"
  (cd "$run_dir" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/audio.raw" \
    ./quillmoor >"$out/program.log" 2>&1) &
  program_pid=$!
  answer_question Escape  # a window
  port=$(web_port) || fail "no audience display address on the output"
  wait_screen 20 menu is_menu || fail "no menu"
  # Without a window manager keys go to the window under the pointer.
  xdotool mousemove 320 160
}
end_program() {
  end_process "$program_pid" 5
  program_pid=""
  [ "$ended_rc" = 0 ] || fail "the program ended with $ended_rc on SIGTERM"
}

# expect WHAT STATUS NAME METHOD URL [curl options...]: the answer's status is STATUS.
expect() {
  local what=$1 want=$2
  shift 2
  request "$@"
  [ "$status" = "$want" ] || fail "$what: $status (curl $curl_rc), expected $want: $(cat "$out/answers/$1.body" 2>/dev/null)"
}
body_has() { grep -q -F -- "$2" "$out/answers/$1.body" || fail "answer $1 lacks $2: $(cat "$out/answers/$1.body")"; }

# --- lan = off --------------------------------------------------------------------

step=lan-off
out="$out_root/$step"
mkdir -p "$out"
start_program off
log "$step: listening on port $port"

via="$on_second_host"
# curl's 7 is a connection that could not be made (refused: at once; a dropped one
# would time out, 28).
request from-there GET "http://$here_ip:$port/api/state" -H "Host: $here_ip:$port"
[ "$status" = 000 ] && [ "$curl_rc" = 7 ] ||
  fail "the second host was answered ($status, curl $curl_rc) with the local network off"
via=""
# This computer's own LAN address is not listened on either.
request here-lan GET "http://$here_ip:$port/api/state"
[ "$status" = 000 ] && [ "$curl_rc" = 7 ] || fail "answered on $here_ip ($status) with the local network off"
expect "loopback" 200 here GET "http://127.0.0.1:$port/api/state"
body_has here '"screen":"menu"'
expect "foreign Host over loopback" 421 here-foreign GET "http://127.0.0.1:$port/api/state" \
  -H "Host: attacker.example:$port"
log "$step: the second host refused, 127.0.0.1 answered"
end_program

# --- lan = on ---------------------------------------------------------------------

step=lan-on
out="$out_root/$step"
mkdir -p "$out"
start_program on
log "$step: listening on port $port"
xdotool key Return
wait_screen 20 timer is_match_clock || fail "no timer screen"

there="http://$here_ip:$port"
here="http://127.0.0.1:$port"
host_there=(-H "Host: $here_ip:$port")

via="$on_second_host"
expect "GET / from the second host" 200 page GET "$there/" "${host_there[@]}"
cmp -s "$out/answers/page.body" "$run_dir/web/index.html" || fail "GET / is not web/index.html"
expect "the state from the second host" 200 state GET "$there/api/state" "${host_there[@]}"
body_has state '"screen":"timer"'
body_has state '"phase":"ready"'
log "$step: the second host reads / and /api/state"

expect "toggle without a PIN" 401 no-pin POST "$there/api/command/toggle" "${host_there[@]}"
expect "toggle with a wrong PIN" 401 wrong-pin POST "$there/api/command/toggle" "${host_there[@]}" \
  -H "X-Quillmoor-Pin: $wrong_pin"
sleep 0.5
shot refused
is_match_clock "$out/refused.png" || fail "the window changed after refused commands"
expect "toggle with the PIN" 200 right-pin POST "$there/api/command/toggle" "${host_there[@]}" \
  -H "X-Quillmoor-Pin: $pin"
body_has right-pin '"ok":true'
wait_screen 6 countdown is_countdown || fail "no start countdown after the second host's toggle"
expect "the state in the countdown" 200 state-countdown GET "$there/api/state" "${host_there[@]}"
body_has state-countdown '"phase":"countdown"'
wait_screen 15 running is_match_clock || fail "no clock after the countdown"
log "$step: PIN-less and wrong commands 401, the right PIN started the countdown"

# Six wrong PINs in a row from the second host's other address.
for i in 1 2 3 4 5 6; do
  want=401
  [ $i -eq 6 ] && want=429
  expect "wrong PIN #$i from $there_ip2" $want guess-$i POST "$there/api/command/toggle" \
    "${host_there[@]}" --interface "$there_ip2" -H "X-Quillmoor-Pin: $wrong_pin"
done
expect "the right PIN after six wrong ones" 429 guess-right POST "$there/api/command/toggle" \
  "${host_there[@]}" --interface "$there_ip2" -H "X-Quillmoor-Pin: $pin"
expect "the right PIN in the query after six wrong ones" 429 guess-right-query POST \
  "$there/api/command/toggle?pin=$pin" "${host_there[@]}" --interface "$there_ip2"
# Other addresses are not shut out: 127.0.0.1 pauses, the second host's first address
# resumes.
via=""
expect "the PIN over loopback" 200 loopback-pause POST "$here/api/command/toggle?pin=$pin"
body_has loopback-pause '"message":"paused"'
via="$on_second_host"
expect "the PIN from $there_ip" 200 there-resume POST "$there/api/command/toggle" \
  "${host_there[@]}" -H "X-Quillmoor-Pin: $pin"
body_has there-resume '"message":"resumed"'
wait_screen 5 resumed is_match_clock || fail "no clock after the commands"
log "$step: six wrong PINs shut $there_ip2 out (429); 127.0.0.1 and $there_ip still command"

# Host headers, from both sides.
for side in there here; do
  if [ $side = there ]; then via="$on_second_host" base=$there; else via="" base=$here; fi
  expect "foreign Host ($side)" 421 foreign-$side GET "$base/api/state" -H "Host: attacker.example:$port"
  expect "foreign Host on a command ($side)" 421 foreign-command-$side POST \
    "$base/api/command/toggle" -H "Host: attacker.example:$port" -H "X-Quillmoor-Pin: $pin"
  expect "Host localhost ($side)" 200 localhost-$side GET "$base/api/state" -H "Host: localhost:$port"
  expect "Host $here_ip ($side)" 200 own-ip-$side GET "$base/api/state" -H "Host: $here_ip:$port"
done
log "$step: foreign Host 421 from both sides, localhost and $here_ip answered"

# No path reaches the file system beyond the pack's web/ files.
n=0
for side in there here; do
  if [ $side = there ]; then via="$on_second_host" base=$there; else via="" base=$here; fi
  for path in /web/../Settings.dat /web/%2e%2e/Settings.dat /web/..%2fSettings.dat \
    /web/..%2FNetwork.ini /../../etc/passwd /web/Network.ini /web/.hidden /web//etc/passwd \
    /Settings.dat /Network.ini /web/ /web/%00index.html "/web/index.html%00.png"; do
    n=$((n + 1))
    expect "GET $path ($side)" 404 path-$n GET "$base$path" -H "Host: localhost:$port"
  done
done
log "$step: $n paths outside web/ answered 404"

end_program
grep -r -l -F -- "$pin" "$out_root"/*/answers && fail "the PIN is in an answer"
grep -l -F -- "$pin" "$out_root"/*/program.log && fail "the PIN is on the program's output"
log "passed (the PIN in none of $(find "$out_root" -path '*/answers/*' -name '*.body' | wc -l) answers nor on the output)"
