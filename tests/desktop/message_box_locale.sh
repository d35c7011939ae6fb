#!/usr/bin/env bash
# The start-up question and the program's start and end on a real (virtual) display, in
# the plain C locale of kiosk sessions, ssh and service units:
# - the question's text is drawn in the box; Enter (with the box's own keyboard focus)
#   answers full screen and Esc a window; a click made as soon as the window appears,
#   while the program is still busy starting, is not lost;
# - SIGTERM or SIGINT while the question is shown ends the program and leaves no
#   process and no window behind; so does SIGINT while the program runs;
# - with no display, or a video driver that cannot show a window, the program says so
#   in one line on stderr and ends at once with -1.
# Arguments: the program, the data pack and a scratch folder for screenshots.
set -euo pipefail

out="${3:-/tmp}/desktop-message-box"
rm -rf "$out"
mkdir -p "$out"
source "$(dirname "$0")/lib/run_copy.sh"
run_dir=$(make_run_copy "$1" "$2" "$out/run")

export LANG=C LC_ALL=C
unset LANGUAGE LC_CTYPE LC_MESSAGES

log() { echo "message box: $*"; }
fail() {
  echo "message box: FAILED: $*" >&2
  for f in "$out"/*.log; do [ -s "$f" ] && sed "s|^|  $(basename "$f"): |" "$f" >&2; done
  exit 1
}

source "$(dirname "$0")/lib/x_session.sh"
wait_for_poll=0.05

# An 800x600 screen with a window manager, so that full screen and a window differ.
screen_w=800 screen_h=600
start_xvfb "${screen_w}x${screen_h}" "$out/xvfb.log" || fail "Xvfb did not start"
start_window_manager "$out/openbox.log" || fail "the window manager did not start"

# Windows named "Quillmoor" ("ID WxH+X+Y"), and the mapped ones among them by size: the
# question box is smaller than 640x480. A window is made before it is mapped, and a
# click reaches it only once it is.
quillmoor_windows() {
  xwininfo -root -tree | awk 'index($0, "\"Quillmoor\"") {
      for (i = 1; i <= NF; ++i) if ($i ~ /^[0-9]+x[0-9]+\+/) { print $1, $i; break } }'
}
viewable_window() {  # viewable_window small|large
  local id size
  while read -r id size; do
    xwininfo -id "$id" 2>/dev/null | grep -q IsViewable || continue
    if { [ "$1" = small ] && [ "${size%%x*}" -lt 640 ]; } ||
      { [ "$1" = large ] && [ "${size%%x*}" -ge 640 ]; }; then
      echo "$id"
      return
    fi
  done < <(quillmoor_windows)
}
question_box() { viewable_window small; }
main_window() { viewable_window large; }
# "W H X Y" of a window, X and Y on the screen.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
      /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print w, h, x, y }'
}

start_program() {  # start_program NAME: in the background, output to NAME.log
  (cd "$run_dir" && exec env SDL_AUDIODRIVER=no-such-sound-card ./quillmoor >"$out/$1.log" 2>&1) &
  program_pid=$!
}

# Waits up to SECONDS for the program to end; its exit code is then in rc.
rc=""
wait_exit() {
  local end=$((SECONDS + $1))
  while kill -0 "$program_pid" 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 0.1; done
  kill -0 "$program_pid" 2>/dev/null && return 1
  set +e
  wait "$program_pid"
  rc=$?
  set -e
  program_pid=""
}

# Nothing of the program may stay: neither a process (such as a box run by a child)
# nor a window.
expect_nothing_left() {
  local name=$1 children=$2
  for child in $children; do
    kill -0 "$child" 2>/dev/null && fail "$name: process $child outlived the program"
  done
  sleep 0.5
  [ -z "$(quillmoor_windows)" ] || fail "$name: a window stayed on screen: $(quillmoor_windows)"
}

# --- The question's text under LANG=C; Esc answers a window; a click while busy ---------
start_program question-esc
box=$(wait_for 20 question_box) || fail "no start-up question"
read -r bw bh bx by < <(geometry "$box")
# The body between the caption strip (30 pixels under a 1-pixel border) and the button
# strip (53 pixels) holds the question: dark text on a light ground, one line about 18
# characters wide.
body="$((bw - 2))x$((bh - 31 - 53))+$((bx + 1))+$((by + 31))"
measure_question() {  # sets light (percent), ink (dark pixels) and ink_width
  import -window root "$out/question.png"
  convert "$out/question.png" -crop "$body" +repage -colorspace gray "$out/question-body.png"
  light=$(convert "$out/question-body.png" -format "%[fx:int(100*mean)]" info:)
  convert "$out/question-body.png" -threshold 25% -negate "$out/question-ink.png"
  ink=$(convert "$out/question-ink.png" -format "%[fx:int(mean*w*h+0.5)]" info:)
  ink_width=$(convert "$out/question-ink.png" -trim -format "%w" info: 2>/dev/null || echo 0)
}
# A slow (sanitizer) build may take a moment to paint the box it has mapped.
end=$((SECONDS + 10))
measure_question
while [ "$light" -lt 75 ] && [ $SECONDS -lt $end ]; do
  sleep 0.2
  measure_question
done
[ "$light" -ge 75 ] && [ "$ink" -ge 300 ] && [ "$ink_width" -ge 200 ] ||
  fail "the question's text is not drawn (${bw}x${bh} box, ground $light% light, $ink dark pixels, $ink_width wide)"
log "question drawn under LANG=C (${bw}x${bh} box, ground $light% light, $ink dark pixels, $ink_width wide)"

sleep 0.3
xdotool key Escape
win=$(wait_for 20 main_window) || fail "Esc: no main window"
read -r mw mh mx my < <(geometry "$win")
# Straight away, while the program still loads: a click on the menu's last item.
xdotool mousemove $((mx + 300)) $((my + 310)) click 1
[ "$mw" -eq 640 ] && [ "$mh" -eq 480 ] || fail "Esc: a ${mw}x${mh} window, expected 640x480"
# Only the credits end the program by themselves, after about five seconds.
wait_exit 30 || fail "the click made while the program started was lost"
[ "$rc" -eq 0 ] || fail "after the credits: exit code $rc"
log "Esc: a 640x480 window; a click made while starting chose the credits; exit 0"

# --- Enter answers full screen; SIGINT while running ends the program -------------------
start_program question-enter
wait_for 20 question_box >/dev/null || fail "no start-up question (second run)"
sleep 0.5
xdotool key Return
win=$(wait_for 20 main_window) || fail "Enter: no main window"
sleep 1
read -r mw mh mx my < <(geometry "$win")
[ "$mw" -eq "$screen_w" ] && [ "$mh" -eq "$screen_h" ] ||
  fail "Enter: a ${mw}x${mh} window, expected full screen ${screen_w}x${screen_h}"
kill -INT "$program_pid"
wait_exit 10 || fail "SIGINT did not end the running program"
[ "$rc" -eq 0 ] || fail "SIGINT while running: exit code $rc"
expect_nothing_left "SIGINT while running" ""
log "Enter: full screen ${mw}x${mh}; SIGINT while running: exit 0"

# --- A signal while the question is shown -------------------------------------------------
for signal in TERM INT; do
  start_program "question-sig$signal"
  wait_for 20 question_box >/dev/null || fail "no start-up question (SIG$signal)"
  sleep 0.5
  children=$(pgrep -P "$program_pid" || true)
  kill "-$signal" "$program_pid"
  wait_exit 10 || fail "SIG$signal while the question was shown did not end the program"
  [ "$rc" -eq 0 ] || fail "SIG$signal while the question was shown: exit code $rc"
  expect_nothing_left "SIG$signal at the question" "$children"
  log "SIG$signal while the question is shown: exit 0, nothing left"
done

# --- No display, and drivers that cannot show a window ----------------------------------
# Exit code -1 (255) and exactly one line on stderr, naming the problem.
no_display() {  # no_display NAME ENV-ARGS...
  local name=$1 rc lines
  shift
  set +e
  # A sanitizer build would add its summary of suppressed leaks to stderr.
  (cd "$run_dir" && exec env "$@" SDL_AUDIODRIVER=no-such-sound-card \
    LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0" \
    timeout 20 ./quillmoor >"$out/$name.out" 2>"$out/$name.err")
  rc=$?
  set -e
  lines=$(wc -l <"$out/$name.err")
  [ "$rc" -eq 255 ] || fail "$name: exit code $rc, expected 255 (-1)"
  [ "$lines" -eq 1 ] && grep -q "no display could be opened" "$out/$name.err" ||
    fail "$name: expected one line saying no display could be opened, got: $(cat "$out/$name.err")"
  log "$name: -1, \"$(cat "$out/$name.err")\""
}
no_display no-display -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR
for driver in evdev offscreen dummy; do
  no_display "driver-$driver" SDL_VIDEODRIVER="$driver"
done
log "passed"
