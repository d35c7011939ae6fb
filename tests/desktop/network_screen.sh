#!/usr/bin/env bash
# The network screen as a phone meets it: the real binary on a virtual display, in a
# network namespace of its own whose one interface (198.51.100.7) is a cable to a second
# namespace, the "phone" (198.51.100.8). With the local network off the phone cannot
# connect. N on the menu, then L, switches it on and shows the codes; zbarimg reads them
# off a screenshot, and the phone asks the server for the state at the address the code
# gives. Esc goes back to the menu; once a match runs, a real browser on the phone shows
# the audience display in step with the window. The PIN is never on the program's output.
# Arguments: the program, the data pack and a scratch folder for screenshots.
set -euo pipefail

# The namespaces: made directly as root, else inside a user namespace of our own.
if [ -z "${QUILLMOOR_PRIVATE_NETWORK:-}" ]; then
  export QUILLMOOR_PRIVATE_NETWORK=1
  if [ "$(id -u)" -eq 0 ]; then
    exec unshare --net -- bash "$0" "$@"
  fi
  exec unshare --net --map-root-user -- bash "$0" "$@"
fi

out="${3:-/tmp}/desktop-network-screen"
rm -rf "$out"
mkdir -p "$out"
source "$(dirname "$0")/lib/run_copy.sh"
run_dir=$(make_run_copy "$1" "$2" "$out/run")

log() { echo "network_screen: $*"; }
fail() { fail_showing_screen network_screen "$@"; }

source "$(dirname "$0")/lib/x_session.sh"
source "$(dirname "$0")/lib/screens.sh"

computer=198.51.100.7
phone=198.51.100.8
pin=246802

# The phone: a process sleeping in a network namespace of its own, ended with the test.
phone_pid=""
end_all_on_exit() {
  local status=$?
  if [ -n "$phone_pid" ]; then kill "$phone_pid" 2>/dev/null || true; fi
  (exit $status)
  end_session_on_exit
}
trap end_all_on_exit EXIT

ip link set lo up
ip link add qm0 type veth peer name qm1
ip addr add "$computer/24" dev qm0
ip link set qm0 up
unshare --net -- sleep 600 &
phone_pid=$!
own_net=$(readlink /proc/self/ns/net)
wait_for 10 bash -c "[ \"\$(readlink /proc/$phone_pid/ns/net)\" != '$own_net' ] && echo ready" \
  >/dev/null || fail "the phone's namespace was not made"
ip link set qm1 netns "$phone_pid"
on_phone() { nsenter --net="/proc/$phone_pid/ns/net" -- "$@"; }
on_phone ip link set lo up
on_phone ip addr add "$phone/24" dev qm1
on_phone ip link set qm1 up

printf 'lan = off\r\nport = 8470\r\npin = %s\r\n' "$pin" >"$run_dir/Network.ini"

start_xvfb 640x480 "$out/xvfb.log" || fail "Xvfb did not start"
log "on $DISPLAY"
(cd "$run_dir" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/audio.raw" \
  ./quillmoor >"$out/program.log" 2>&1) &
program_pid=$!
answer_window_mode || fail "no main window"
port=$(wait_for 20 sed -n 's|^quillmoor: audience display at http://127.0.0.1:\([0-9]*\)/$|\1|p' \
  "$out/program.log") || fail "the server's address was not printed"
sleep 1
shot menu
# The local network is off: this computer only.
if on_phone curl -s -m 5 -o /dev/null "http://$computer:$port/api/state"; then
  fail "the phone reached the server with the local network off"
fi
curl -s -m 5 -o /dev/null "http://127.0.0.1:$port/api/state" ||
  fail "this computer cannot reach its own server"
# Without a window manager keys go to the window under the pointer.
xdotool mousemove 320 160
xdotool key n
sleep 2
# The operator switches the local network on; the server starts anew, on all addresses.
xdotool key l

# The enter sound, the fade, then the screen: read until both codes are seen.
codes=""
end=$((SECONDS + 20))
while [ $SECONDS -lt $end ]; do
  shot network
  codes=$(zbarimg --quiet --raw -Sdisable -Sqrcode.enable "$out/network.png" 2>/dev/null | sort || true)
  # Started anew, the server may have moved to the next port: the codes say which.
  port=$(echo "$codes" | sed -n "s|^http://$computer:\([0-9]*\)/\$|\1|p")
  audience="http://$computer:$port/"
  remote="http://$computer:$port/remote"
  [ -n "$port" ] && [ "$codes" = "$(printf '%s\n%s\n' "$audience" "$remote" | sort)" ] && break
  sleep 0.5
done
[ "$codes" = "$(printf '%s\n%s\n' "$audience" "$remote" | sort)" ] ||
  fail "the codes read \"$codes\", not $audience and $remote"
log "codes read: $(echo "$codes" | tr '\n' ' ')"

# The phone follows the audience page's code to the server.
state=$(on_phone /usr/bin/python3 -c '
import sys, urllib.request
with urllib.request.urlopen(sys.argv[1] + "api/state", timeout=10) as r:
    print(r.status, r.read().decode("utf-8"))
' "$audience") || fail "the phone could not reach $audience"
log "the phone got: $state"
case $state in
  "200 "*'"screen":"network"'*) ;;
  *) fail "the state the phone got does not say the network screen: $state" ;;
esac

xdotool key Escape
sleep 2
shot back
# The menu again: red dominates in the corner of its first item's highlight box, and no
# code is left.
corner_r=$(mean "$out/back.png" 3x3+276+236 r)
corner_g=$(mean "$out/back.png" 3x3+276+236 g)
[ "$corner_r" -gt $((corner_g + 15)) ] ||
  fail "Esc did not go back to the menu (r $corner_r, g $corner_g at the item's box)"
[ -z "$(zbarimg --quiet --raw "$out/back.png" 2>/dev/null || true)" ] ||
  fail "a code is still shown after Esc"
grep -q '^lan = on' "$run_dir/Network.ini" || fail "the switch was not saved in Network.ini"

# A match: the timer screen, Space, the start countdown; then the audience display in a
# real browser on the phone, its clock, names and colours checked against the window's
# state.
xdotool key Return
sleep 3
xdotool key space
sleep 7
wait_screen 10 running is_match_clock || fail "the match clock does not run"
on_phone /usr/bin/python3 "$(dirname "$0")/lib/web_pages_check.py" display "$audience" "$out" \
  phone-display 1280x720 || fail "the phone's browser does not show the match"

stop_session || fail "the program did not end cleanly"
if grep -q "$pin" "$out/program.log"; then fail "the PIN was on the program's output"; fi
log "passed"
