#!/usr/bin/env bash
# The web pages of the real program in Debian's headless chromium, read on their pixels.
# The program runs in a window on a 640x480 virtual display from a scratch run folder
# whose Network.ini asks for a free port (this computer only, PIN 123456):
#   - on the menu: the display's waiting look; the remote on a phone asks for the PIN,
#     asks again after a wrong one, and says clearly that a command is refused (409);
#   - on the timer screen: the display on a 16:9 screen and on an upright phone shows
#     the window's clock (its seven segments read back), the team colours on their
#     sides, names and scores; the overlay is an opaque bar on a transparent page where
#     its URL parameters put it; the remote's Start (PIN typed, button tapped) starts
#     the match in the program; a name typed in the window as "<b>x</b>" shows as text;
#     team 1's V (clicked in the window) shows its banner in red instead of the clock;
#     the question after "top" open: the remote says the program is busy (503); the
#     program stopped for a while: the display says the connection is lost and comes
#     back by itself;
#   - with red on the right and a reset time of 30 s in Settings.dat: the sides follow,
#     on the remote too (its left buttons act on the blue team), and the overlay's
#     sides=swap and red=left turn them back; at zero both show
#     "TIME UP"; the results page lists the matches on record newest first; wrong PINs
#     until the program refuses: the remote says so (429).
# Arguments: the program, the data pack and a scratch folder.
set -euo pipefail

out_root="${3:-/tmp}/desktop-web-pages"
rm -rf "$out_root"
mkdir -p "$out_root"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/run_copy.sh"
[ -d "$2/web" ] || { echo "web_pages: the pack $2 has no web/" >&2; exit 1; }

log() { echo "web_pages: [${SECONDS}s] $*"; }

source "$here/lib/x_session.sh"
step=start
out="$out_root"
fail() { fail_showing_screen "web_pages ($step)" "$@"; }
source "$here/lib/screens.sh"

pin=123456
check() { /usr/bin/python3 "$here/lib/web_pages_check.py" "$@" || fail "the page check $1 ${4:-} failed"; }
# A value of /api/state: state_field PYTHON-EXPRESSION-OF-s
state_field() {
  /usr/bin/python3 -c "import json, sys, urllib.request
s = json.load(urllib.request.urlopen(sys.argv[1] + 'api/state', timeout=5))
print($1)" "$base"
}

# A port nobody listens on now (the program takes the next free one if it is taken
# meanwhile; the address it prints is the one used).
free_port() {
  /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# start_program DIR: the program in DIR, answered "a window"; sets base from the address
# it prints once its window is open.
start_program() {
  (cd "$1" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/audio.raw" \
    ./quillmoor >"$out/program.log" 2>&1) &
  program_pid=$!
  answer_question Escape
  printed_address() { sed -n 's|^quillmoor: audience display at \(http://127\.0\.0\.1:[0-9]*/\)$|\1|p' "$out/program.log"; }
  base=$(wait_for 20 printed_address) || fail "the program printed no address"
  log "$step: the program serves $base"
}

# A run folder with Network.ini; with the pack's Settings.dat, or with red on the right
# and a reset time of SECONDS.
make_run() {  # make_run BINARY PACK DIR [right SECONDS]
  make_run_copy "$1" "$2" "$3" >/dev/null
  printf 'lan = off\nport = %s\npin = %s\n' "$(free_port)" "$pin" >"$3/Network.ini"
  if [ "${4:-left}" = right ]; then
    # The 528-byte record: the reset minutes and seconds at 4 and 8, the red-on-left
    # byte at 526 (0x0A stored as 0x0D 0x0A).
    /usr/bin/python3 - "$3/Settings.dat" "$5" <<'EOF'
import struct, sys
path, seconds = sys.argv[1], int(sys.argv[2])
record = bytearray(open(path, "rb").read().replace(b"\r\n", b"\n"))
assert len(record) == 528 and record[526] == 1
struct.pack_into("<ii", record, 4, seconds // 60, seconds % 60)
record[526] = 0
open(path, "wb").write(bytes(record).replace(b"\n", b"\r\n"))
EOF
  fi
}

# The timer screen with the clock shown, red on the left or on the right.
is_timer() {
  if [ "${red_side:-left}" = left ]; then
    is_match_clock "$1"
  else
    colour_is "$1" 3x20+2+330 0,127,255 8 && colour_is "$1" 3x20+630+330 255,51,0 8 &&
      [ "$(count_colour "$1" 500x150+80+90 255,255,255)" -ge 500 ]
  fi
}

# From the menu to the timer screen: Enter with the pointer resting on the title.
enter_timer() {
  xdotool mousemove 320 160
  sleep 0.3
  xdotool key Return
  wait_screen 20 timer is_timer || fail "no timer screen after Enter"
  wait_for 10 state_field '"yes" if s["screen"] == "timer" else ""' >/dev/null ||
    fail "the API does not say the timer screen"
}

start_xvfb 640x480 "$out_root/xvfb.log" || fail "Xvfb did not start"
log "display $DISPLAY"

# --- Red on the left (the pack's Settings.dat) ----------------------------------------

step=red-left
out="$out_root/$step"
mkdir -p "$out"
make_run "$1" "$2" "$out/run"
start_program "$out/run"
wait_screen 20 menu is_menu || fail "no menu"

[ "$(state_field 's["screen"]')" = menu ] || fail "the API does not say the menu"
check waiting "$base" "$out" menu-display 1280x720
check remote-refused "$base" "$out" 000000 "$pin"
log "$step: menu: waiting look; the remote asked for the PIN again and showed the 409"

enter_timer
check display "$base" "$out" ready-16x9 1280x720
check display "$base" "$out" ready-phone 390x844
check overlay "$base" "$out" overlay-default 1920x1080 "" left
log "$step: ready: display and overlay show 03:00"

check remote-start "$base" "$out" "$pin"
wait_screen 8 countdown is_countdown || fail "the window shows no countdown after the remote's Start"
check countdown "$base" "$out" countdown-display 1280x720
wait_for 15 state_field '"yes" if s["phase"] == "running" else ""' >/dev/null ||
  fail "the clock did not start after the countdown"
wait_screen 5 running is_match_clock || fail "no clock in the window after the countdown"
sleep 1.2
check display "$base" "$out" running-16x9 1280x720
check display "$base" "$out" running-phone 390x844
check overlay "$base" "$out" overlay-bottom-left 1280x720 "pos=bottom-left&scale=1.5" left
check overlay "$base" "$out" overlay-top-right-swap 1920x1080 "pos=top-right&scale=0.75&sides=swap" right
log "$step: running: display and overlay follow the clock"

# Space in the window pauses; the display says so and its clock stands.
xdotool mousemove 320 160
sleep 0.2
xdotool key space
wait_for 10 state_field '"yes" if s["phase"] == "paused" else ""' >/dev/null ||
  fail "Space did not pause the clock"
check paused "$base" "$out" paused-display 1280x720

# The question after "top" open in the window: the program cannot take commands, and
# the remote says so; "いいえ" goes back to the paused clock.
click 25 10
wait_screen 10 top-question is_top_question || fail "no question after top"
check remote-busy "$base" "$out" "$pin"
click 435 265
wait_screen 10 back-from-question is_timer || fail "no timer screen after いいえ"

# The program silent (stopped) for 20 s: the display says the connection is lost and
# comes back by itself.
check lost "$base" "$out" "$program_pid"
log "$step: paused, busy and a lost connection shown"

# A name that looks like HTML, typed into team 1's name field in the window.
click 160 304
sleep 0.5
xdotool key --delay 60 End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
xdotool type --delay 80 '<b>x</b>'
xdotool key Return
wait_for 10 state_field '"yes" if s["red"]["name"] == "<b>x</b>" else ""' >/dev/null ||
  fail "the window's name did not become <b>x</b> (the API says $(state_field 's["red"]["name"]'))"
xdotool mousemove 320 160
check display "$base" "$out" html-name 1280x720
check overlay "$base" "$out" overlay-html-name 1280x720 "" left

# Team 1's V in the window: its banner, in red, where the clock was.
click 20 270
wait_screen 5 banner is_banner1 || fail "no banner in the window after V"
check banner "$base" "$out" banner-16x9 1280x720
check banner "$base" "$out" banner-phone 390x844
check overlay "$base" "$out" overlay-banner 1920x1080 "pos=bottom" left
log "$step: the name shows as text, the banner shows"
stop_session_program() {
  end_process "$program_pid" 5
  [ "$ended_rc" = 0 ] || fail "the program ended with $ended_rc on SIGTERM"
  program_pid=""
}
stop_session_program

# --- Red on the right ----------------------------------------------------------------

step=red-right
out="$out_root/$step"
mkdir -p "$out"
red_side=right
make_run "$1" "$2" "$out/run" right 30
# Two matches on record already, with names a spreadsheet or a page could misread.
printf '\xef\xbb\xbfStarted,Closed,Closed by,Clock,Reset time (s),Time run (s),Team 1,Team 1 score,Team 1 side,Team 2,Team 2 score,Team 2 side,V\r\n%s\r\n%s\r\n' \
  '2027-01-02T10:00:00+09:00,2027-01-02T10:03:00+09:00,next match,ran out,180,180,"A, ""B""",3,red,'"'"'=x,-1,blue,Team 1' \
  '2027-01-02T10:05:00+09:00,2027-01-02T10:06:10+09:00,AllReset,stopped early,180,70,<b>y</b>,0,blue,チーム,7,red,Team 2' \
  >"$out/run/Matches.csv"
start_program "$out/run"
wait_screen 20 menu is_menu || fail "no menu"
enter_timer
[ "$(state_field 's["redOnLeft"], s["clock"]')" = "False 00:30" ] ||
  fail "the API does not say red on the right at 00:30"
xdotool key space
wait_for 15 state_field '"yes" if s["phase"] == "running" else ""' >/dev/null ||
  fail "Space did not start the match"
check remote-teams "$base" "$out" "$pin"
check display "$base" "$out" right-16x9 1280x720
check display "$base" "$out" right-phone 390x844
check overlay "$base" "$out" overlay-field 1920x1080 "" right
check overlay "$base" "$out" overlay-swap 1920x1080 "sides=swap" left
check overlay "$base" "$out" overlay-red-left 1920x1080 "red=left&sides=swap" left
# At zero: TIME UP on the display and the overlay.
wait_for 40 state_field '"yes" if s["phase"] == "timeUp" else ""' >/dev/null ||
  fail "the time did not run out"
check time-up "$base" "$out" time-up 1280x720
# The results page: the record newest first, the names as text.
check results "$base" "$out" results 1280x720
check results "$base" "$out" results-phone 390x844

# Wrong PINs until the program refuses this computer for a minute (last: it refuses
# the right PIN too from now on).
check remote-locked "$base" "$out" 999999
log "$step: passed"
stop_session_program
log "passed"
