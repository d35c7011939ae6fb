#!/usr/bin/env bash
# The real binary on a real (virtual) display: answer the start-up question, look at the
# menu, choose "終了", look at the credits, and expect exit code 0.
# Arguments: the run folder (binary and data) and a scratch folder for screenshots.
set -euo pipefail

run_dir=$(cd "$1" && pwd)
out_dir="${2:-/tmp}/desktop-smoke"
rm -rf "$out_dir"
mkdir -p "$out_dir"

log() { echo "smoke: $*"; }
fail() {
  echo "smoke: FAILED: $*" >&2
  [ -f "$out_dir/program.log" ] && sed 's/^/  program: /' "$out_dir/program.log" >&2
  exit 1
}

# A private display; -displayfd picks a free number.
exec {fdpipe}<> <(:)
Xvfb -displayfd "$fdpipe" -screen 0 640x480x24 -nolisten tcp >"$out_dir/xvfb.log" 2>&1 &
xvfb_pid=$!
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
read -r -t 20 display_number <&"$fdpipe" || fail "Xvfb did not start"
export DISPLAY=":$display_number"
log "display $DISPLAY"

# Finds a top-level window by its exact name and size (e.g. "640x480"), prints its id.
find_window() {
  local name="$1" size="$2"
  xwininfo -root -tree 2>/dev/null |
    awk -v n="\"$name\"" -v s="$size" 'index($0, n) && index($0, s"+") { print $1; exit }'
}

wait_for() {  # wait_for SECONDS COMMAND...: retries until the command prints something
  local limit=$1
  shift
  local end=$((SECONDS + limit)) out
  while [ $SECONDS -lt $end ]; do
    out=$("$@" || true)
    if [ -n "$out" ]; then
      echo "$out"
      return 0
    fi
    sleep 0.2
  done
  return 1
}

# Mean of a channel (0-255) over a rectangle WxH+X+Y of a screenshot.
mean() { convert "$1" -crop "$2" +repage -format "%[fx:int(255*mean.$3)]" info:; }
maxval() { convert "$1" -crop "$2" +repage -format "%[fx:int(255*maxima)]" info:; }

cd "$run_dir"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out_dir/audio.raw" ./quillmoor >"$out_dir/program.log" 2>&1 &
program_pid=$!

# The start-up question: a message box titled "Quillmoor" (any size but the main window's).
box=$(wait_for 20 bash -c "xwininfo -root -tree 2>/dev/null | awk 'index(\$0, \"\\\"Quillmoor\\\"\") && !index(\$0, \"640x480+\") { print \$1; exit }'") ||
  fail "no start-up question"
log "question window $box"
import -window root "$out_dir/question.png" || true
# Esc answers No: a 640x480 window.
xdotool key --window "$box" Escape

win=$(wait_for 20 find_window Quillmoor 640x480) || fail "no main window"
log "main window $win"
sleep 2
import -window root "$out_dir/menu.png"

# The title "Quillmoor" in white around y 150-185, centred on x 320.
title_max=$(maxval "$out_dir/menu.png" 200x40+220+148)
[ "$title_max" -ge 240 ] || fail "no white title on the menu (max $title_max)"
# The background image shows: the top-left corner is not black.
bg=$(( $(mean "$out_dir/menu.png" 100x60+0+0 r) + $(mean "$out_dir/menu.png" 100x60+0+0 g) + $(mean "$out_dir/menu.png" 100x60+0+0 b) ))
[ "$bg" -ge 6 ] || fail "the background image is not visible (sum of means $bg)"
# The first item is highlighted by the dark red box: red dominates in its corner.
corner_r=$(mean "$out_dir/menu.png" 3x3+276+236 r)
corner_g=$(mean "$out_dir/menu.png" 3x3+276+236 g)
[ "$corner_r" -gt $((corner_g + 15)) ] || fail "no red highlight box (r $corner_r, g $corner_g)"
log "menu ok (title max $title_max, background $bg, box r $corner_r g $corner_g)"

# Choose "終了" with a click, as an operator would.
xdotool mousemove --window "$win" 300 310
sleep 0.5
xdotool click --window "$win" 1
sleep 2.5
import -window root "$out_dir/credits.png"
top=$(mean "$out_dir/credits.png" 20x4+0+0 r)
bottom=$(mean "$out_dir/credits.png" 20x4+0+470 r)
[ "$top" -ge 34 ] && [ "$top" -le 42 ] && [ "$bottom" -le 4 ] ||
  fail "the credits gradient is not shown (top $top, bottom $bottom)"
credit_max=$(maxval "$out_dir/credits.png" 260x30+280+190)
[ "$credit_max" -ge 240 ] || fail "no white title on the credits (max $credit_max)"
log "credits ok (gradient $top..$bottom)"

# The credits end the program by themselves after about five seconds.
end=$((SECONDS + 20))
while kill -0 "$program_pid" 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 0.2; done
kill -0 "$program_pid" 2>/dev/null && fail "the program did not end after the credits"
set +e
wait "$program_pid"
rc=$?
set -e
program_pid=""
[ "$rc" -eq 0 ] || fail "exit code $rc"

# Sound went to the (disk) audio device: the start-up chime and the menu sounds.
audio_bytes=$(stat -c %s "$out_dir/audio.raw" 2>/dev/null || echo 0)
[ "$audio_bytes" -gt 0 ] || fail "nothing was played"
log "passed (exit 0, $audio_bytes bytes of audio)"
