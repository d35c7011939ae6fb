#!/usr/bin/env bash
# The Windows release's web interface: quillmoor.exe under Wine on a virtual display,
# its Network.ini naming a free port (this computer only, PIN 123456), asked from Linux
# over loopback (Wine's sockets are the host's), as a browser on the same computer asks:
#   pages    the address printed at the start; /, /overlay, /remote, /web/clock.ttf and
#            /web/text.otf are the release's web/index.html, overlay.html, remote.html,
#            font/7barP.ttf and font/bokutachi.otf byte for byte; /api/state is JSON
#            naming the menu
#   command  on the timer screen a toggle without the PIN, or with a wrong one, is 401
#            and changes nothing; with the PIN it is 200 and starts the match: the state
#            goes from "ready" to "countdown" (also on the event stream) and to "running"
#   end      the window closed with an event stream attached: exit code 0 within 8 s,
#            and the stream ends with it
# Arguments: the unzipped release folder and a scratch folder. WINEPREFIX names a Wine
# prefix (scripts/windows/wine.sh makes one); no other Wine program may run in it
# meanwhile.
set -euo pipefail

release_dir=$(cd "$1" && pwd)
out_root="${2:-/tmp}/desktop-windows-web"
rm -rf "$out_root"
mkdir -p "$out_root"
: "${WINEPREFIX:?give the Wine prefix to run in (scripts/windows/wine.sh makes one)}"
here=$(cd "$(dirname "$0")/.." && pwd)

log() { echo "windows web: [${SECONDS}s] $*"; }

source "$here/lib/x_session.sh"
source "$here/lib/screens.sh"
source "$here/../../scripts/windows/wine.sh"

step=start
out=$out_root
events_pid=""
fail() {
  echo "windows web ($step): FAILED: $*" >&2
  [ -f "$out/program.log" ] && sed 's/^/  program: /' "$out/program.log" | tail -20 >&2
  [ -f "$out/events.txt" ] && sed 's/^/  events: /' "$out/events.txt" | tail -10 >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$out/at-failure.png" 2>/dev/null || true
  exit 1
}

# A port no program on this computer listens on now.
port=$(/usr/bin/python3 -c '
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])')
pin=123456
base=http://127.0.0.1:$port

folder="$out_root/release"
cp -r "$release_dir" "$folder"
for page in index.html overlay.html remote.html; do
  [ -s "$folder/web/$page" ] || fail "the release has no web/$page"
done
printf 'lan = off\r\nport = %s\r\npin = %s\r\n' "$port" "$pin" >"$folder/Network.ini"

start_xvfb 640x480 "$out_root/xvfb.log" || fail "Xvfb did not start"
wine_start "$WINEPREFIX"
trap 'status=$?; [ -z "$events_pid" ] || kill "$events_pid" 2>/dev/null || true
  stop_session || status=1; wine_stop; exit $status' EXIT

# The start-up question under Wine: the one "Quillmoor" window narrower than the screen.
question_window() {
  window_tree | awk '!found && index($0, "\"Quillmoor\"") {
      split($0, a, /\)  /); split(a[2], g, "x"); if (g[1] + 0 < 600) { print $1; found = 1 } }'
}
xdotool mousemove 320 160
(cd "$folder" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out_root/audio.raw" \
  "$WINE" quillmoor.exe >"$out/program.log" 2>&1) &
program_pid=$!
wait_for 60 question_window >/dev/null || fail "no start-up question"
end=$((SECONDS + 30))
while [ -z "$(main_window)" ]; do
  [ $SECONDS -lt $end ] || fail "no main window"
  box=$(question_window)
  [ -n "$box" ] && { xdotool key --window "$box" Return 2>/dev/null || true; }
  sleep 1
done
wait_screen 20 menu is_menu || fail "no menu"
# Without a window manager keys go to the window under the pointer.
xdotool mousemove 320 160
sleep 0.3

# get PATH FILE: the body into FILE; prints "CODE CONTENT-TYPE".
get() { curl -s --max-time 10 -o "$2" -w '%{http_code} %{content_type}' "$base$1" || true; }
# post PATH [CURL-ARGS...]: the body into $out/answer.json; prints the code.
post() {
  local path=$1
  shift
  curl -s --max-time 10 -X POST -o "$out/answer.json" -w '%{http_code}' "$@" "$base$path" || true
}
# state FIELD: that field of /api/state ("" when the answer is not the state's JSON).
state() {
  curl -s --max-time 10 "$base/api/state" 2>/dev/null | /usr/bin/python3 -c '
import json, sys
try:
    value = json.load(sys.stdin)[sys.argv[1]]
except Exception:
    value = ""
print(value)' "$1"
}
# wait_state SECONDS FIELD VALUE
wait_state() {
  local end=$((SECONDS + $1))
  while [ "$(state "$2")" != "$3" ]; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.2
  done
}

step=pages
wait_for 20 grep -F "quillmoor: audience display at $base/" "$out/program.log" >/dev/null ||
  fail "the program did not print its address $base/"
while read -r path file type; do
  answer=$(get "$path" "$out/got")
  [ "${answer%% *}" = 200 ] || fail "GET $path: $answer"
  [[ ${answer#* } == "$type"* ]] || fail "GET $path: content type ${answer#* }, not $type"
  cmp -s "$out/got" "$folder/$file" || fail "GET $path is not the release's $file"
  log "$step: GET $path: $answer, the release's $file"
done <<EOF
/ web/index.html text/html
/overlay web/overlay.html text/html
/remote web/remote.html text/html
/web/clock.ttf font/7barP.ttf font/ttf
/web/text.otf font/bokutachi.otf font/otf
EOF
answer=$(get /api/state "$out/state.json")
[ "${answer%% *}" = 200 ] || fail "GET /api/state: $answer"
[ "$(state screen)" = menu ] || fail "/api/state does not name the menu: $(cat "$out/state.json")"
log "$step: /api/state on the menu: $(cat "$out/state.json")"

step=command
curl -sN --max-time 120 "$base/api/events" >"$out/events.txt" 2>/dev/null &
events_pid=$!
wait_for 10 grep -m1 '^event: state' "$out/events.txt" >/dev/null || fail "no state on the event stream"
xdotool key Return
wait_state 20 screen timer || fail "the state does not name the timer screen after Return on the menu"
[ "$(state phase)" = ready ] || fail "the timer screen starts in phase $(state phase), not ready"
while IFS='|' read -r what args; do
  # shellcheck disable=SC2086  # the curl arguments of the case, split on purpose
  code=$(post /api/command/toggle $args)
  [ "$code" = 401 ] || fail "a toggle $what: $code, not 401 ($(cat "$out/answer.json"))"
  grep -q '"ok":false' "$out/answer.json" || fail "a toggle $what answered $(cat "$out/answer.json")"
  sleep 0.5
  [ "$(state phase)" = ready ] || fail "a toggle $what changed the phase to $(state phase)"
  log "$step: toggle $what: 401, still ready"
done <<EOF
without the PIN|
with a wrong PIN|-H X-Quillmoor-Pin:654321
with a wrong PIN in the query|-G -d pin=000000
EOF
code=$(post /api/command/toggle -H "X-Quillmoor-Pin: $pin")
[ "$code" = 200 ] || fail "a toggle with the PIN: $code ($(cat "$out/answer.json"))"
grep -q '"ok":true' "$out/answer.json" || fail "a toggle with the PIN answered $(cat "$out/answer.json")"
wait_state 3 phase countdown || fail "the toggle with the PIN did not start the countdown (phase $(state phase))"
wait_for 5 grep -m1 '"phase":"countdown"' "$out/events.txt" >/dev/null ||
  fail "the event stream did not show the countdown"
wait_state 10 phase running || fail "the match did not run after the countdown (phase $(state phase))"
log "$step: toggle with the PIN: 200, countdown (also on the event stream), running at $(state clock)"

step=end
xdotool key --window "$(main_window)" alt+F4
wait_exit 8 "the program did not end within 8 s of its window closed with an event stream attached"
end=$((SECONDS + 5))
while kill -0 "$events_pid" 2>/dev/null; do
  [ $SECONDS -lt $end ] || fail "the event stream did not end with the program"
  sleep 0.2
done
events_pid=""
log "passed (port $port; $(grep -c '^event: state' "$out/events.txt") states on the stream)"
