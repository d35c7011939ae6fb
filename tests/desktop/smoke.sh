#!/usr/bin/env bash
# The real binary on a real (virtual) display, twice: in a window on a 640x480 screen and
# letterboxed in full screen on a 1280x800 one. Each run answers the start-up question,
# looks at the menu, chooses "終了" with the mouse, looks at the credits and expects the
# program to end by itself with exit code 0.
# Arguments: the program, the data pack and a scratch folder for screenshots.
set -euo pipefail

out_root="${3:-/tmp}/desktop-smoke"
rm -rf "$out_root"
mkdir -p "$out_root"
source "$(dirname "$0")/lib/run_copy.sh"
run_dir=$(make_run_copy "$1" "$2" "$out_root/run")

log() { echo "smoke: $*"; }

source "$(dirname "$0")/lib/x_session.sh"
# Shared helpers; the window finders below stand in for its own, for full screen too.
source "$(dirname "$0")/lib/screens.sh"

# Top-level windows named "Quillmoor": the question box, then the main window.
question_window() {
  xwininfo -root -tree | awk -v s="$1" 'index($0, "\"Quillmoor\"") && !index($0, s"+") { print $1; exit }'
}
main_window() {
  xwininfo -root -tree | awk -v s="$1" 'index($0, "\"Quillmoor\"") && index($0, s"+") { print $1; exit }'
}

# Mean of a channel (0-255), and the maximum, over a rectangle WxH+X+Y of a screenshot.
mean() { convert "$1" -crop "$2" +repage -format "%[fx:int(255*mean.$3)]" info:; }
maxval() { convert "$1" -crop "$2" +repage -format "%[fx:int(255*maxima)]" info:; }

# run_once NAME SCREEN ANSWER-KEY: with the 640x480 picture scaled by SCALE (a fraction
# given as two integers) and shifted by OFFSET_X, OFFSET_Y on the screen.
# AUDIO is "disk" (what is played goes to a file, checked at the end) or "none" (no
# sound card: the program must run silently and say so in one line, the only output). CHOOSE is "keys" (Up, then Enter) or
# "mouse" (a click on the item).
run_once() {
  local name=$1 screen=$2 answer=$3 num=$4 den=$5 ox=$6 oy=$7 audio=$8 choose=$9
  local out="$out_root/$name"
  mkdir -p "$out"
  fail() {
    echo "smoke ($name): FAILED: $*" >&2
    [ -f "$out/program.log" ] && sed 's/^/  program: /' "$out/program.log" >&2
    exit 1
  }
  # Screen position of a point of the 640x480 picture.
  sx() { echo $((ox + $1 * num / den)); }
  sy() { echo $((oy + $1 * num / den)); }
  rect() { echo "$(($1 * num / den))x$(($2 * num / den))+$(sx "$3")+$(sy "$4")"; }

  start_xvfb "$screen" "$out/xvfb.log" || fail "Xvfb did not start"
  log "$name on $DISPLAY ($screen)"
  # Desktop full screen on a screen larger than the picture needs a window manager.
  if [ "$screen" != 640x480 ]; then
    start_window_manager "$out/openbox.log" || fail "the window manager did not start"
  fi

  # No sound card: ALSA with an empty configuration knows no device at all, wherever the
  # test runs, and fails as on a machine without one.
  local driver=disk
  if [ "$audio" = none ]; then
    driver=alsa
    : >"$out/no-devices.conf"
  fi
  (cd "$run_dir" && exec env SDL_AUDIODRIVER="$driver" SDL_DISKAUDIOFILE="$out/audio.raw" \
    ALSA_CONFIG_PATH="$out/no-devices.conf" ./quillmoor >"$out/program.log" 2>&1) &
  program_pid=$!

  local box win
  box=$(wait_for 20 question_window "$screen") || fail "no start-up question"
  import -window root "$out/question.png" || true
  xdotool key --window "$box" "$answer"
  win=$(wait_for 20 main_window "$screen") || fail "no main window of $screen"
  sleep 2
  import -window root "$out/menu.png"

  # The title "Quillmoor" in white around y 150-185, centred on x 320.
  local title_max bg corner_r corner_g
  title_max=$(maxval "$out/menu.png" "$(rect 200 40 220 148)")
  [ "$title_max" -ge 240 ] || fail "no white title on the menu (max $title_max)"
  # The background image shows: the top-left corner of the picture is not black.
  local area
  area=$(rect 100 60 0 0)
  bg=$(($(mean "$out/menu.png" "$area" r) + $(mean "$out/menu.png" "$area" g) + $(mean "$out/menu.png" "$area" b)))
  [ "$bg" -ge 6 ] || fail "the background image is not visible (sum of means $bg)"
  # The first item is highlighted by the dark red box: red dominates in its corner.
  corner_r=$(mean "$out/menu.png" "3x3+$(sx 276)+$(sy 236)" r)
  corner_g=$(mean "$out/menu.png" "3x3+$(sx 276)+$(sy 236)" g)
  [ "$corner_r" -gt $((corner_g + 15)) ] || fail "no red highlight box (r $corner_r, g $corner_g)"
  log "$name: menu ok (title max $title_max, background $bg, box r $corner_r g $corner_g)"

  # Choose "終了" as an operator would.
  if [ "$choose" = keys ]; then
    # Without a window manager keys go to the window under the pointer: rest it on the
    # title, away from the items.
    xdotool mousemove "$(sx 320)" "$(sy 160)"
    sleep 0.3
    xdotool key Up
    sleep 0.5
    import -window root "$out/menu-up.png"
    local marker
    marker=$(maxval "$out/menu-up.png" "$(rect 20 20 250 300)")
    [ "$marker" -ge 240 ] || fail "Up did not move the selection to 終了 (marker max $marker)"
    xdotool key Return
  else
    xdotool mousemove "$(sx 300)" "$(sy 310)"
    sleep 0.5
    xdotool mousedown 1
    sleep 0.1
    xdotool mouseup 1
  fi
  sleep 2.5
  import -window root "$out/credits.png"
  local top bottom credit_max
  top=$(mean "$out/credits.png" "$(rect 20 4 0 0)" r)
  bottom=$(mean "$out/credits.png" "$(rect 20 4 0 470)" r)
  [ "$top" -ge 34 ] && [ "$top" -le 42 ] && [ "$bottom" -le 4 ] ||
    fail "the credits gradient is not shown (top $top, bottom $bottom)"
  credit_max=$(maxval "$out/credits.png" "$(rect 260 30 280 190)")
  [ "$credit_max" -ge 240 ] || fail "no white title on the credits (max $credit_max)"
  log "$name: credits ok (gradient $top..$bottom)"

  # The credits end the program by themselves after about five seconds.
  wait_exit 20 "the program did not end after the credits"

  # Sound reached the (disk) audio device.
  local audio_bytes
  audio_bytes=$(stat -c %s "$out/audio.raw" 2>/dev/null || echo 0)
  if [ "$audio" = disk ]; then
    [ "$audio_bytes" -gt 0 ] || fail "nothing was played"
    ! grep -q "no audio device" "$out/program.log" || fail "no audio device reported with one"
  else
    # The program's one line, and nothing from the sound libraries.
    grep -q "^quillmoor: no audio device: running silently (.\+)$" "$out/program.log" &&
      [ "$(without_web_address "$out/program.log" | wc -l)" -eq 1 ] ||
      fail "not exactly one line about the missing sound device on the output"
  fi
  # Where the audience display is, once on standard output.
  [ "$(grep -c -E "$web_address_line" "$out/program.log")" -eq 1 ] ||
    fail "the audience display's address was not printed once"
  log "$name: passed (exit 0, audio $audio, $audio_bytes bytes played)"
  stop_session
}

# Esc answers No (a 640x480 window); Enter answers Yes (full screen). On 1280x800 the
# picture is scaled by 5/3 (800/480) and centred: 1067 pixels wide from x = 106.
run_once window 640x480 Escape 1 1 0 0 disk keys
run_once fullscreen 1280x800 Return 5 3 106 0 none mouse

# With no display at all the kit cannot start: the program ends at once with -1, and
# does not run on invisibly.
set +e
(cd "$run_dir" && exec env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=no-such-sound-card \
  timeout 20 ./quillmoor >"$out_root/no-display.log" 2>&1)
rc=$?
set -e
[ "$rc" -eq 255 ] || { echo "smoke (no display): FAILED: exit code $rc, expected 255 (-1)" >&2; exit 1; }
log "no display: exit code -1"
