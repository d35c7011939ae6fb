#!/usr/bin/env bash
# Full screen on screens larger than the picture, under a window manager, with the kit's
# own renderer choice and with SDL's OpenGL renderer named by the user:
#   - 1920x1080: the timer screen at full time fills 1440x1080 in the middle, black bars
#     left and right; it matches the window-mode picture scaled 2x by nearest neighbour
#     and then to 1440x1080 linearly within a small tolerance, and is far from a plain
#     nearest-neighbour scaling of it; a click on team 1's V, at its scaled place,
#     shows the banner.
#   - 1280x1024: the picture is exactly the window-mode picture scaled 2x by nearest
#     neighbour, at (0,32), black bars above and below.
# Arguments: the program, the data pack and a scratch folder.
set -euo pipefail

out_root="${3:-/tmp}/desktop-full-screen-scaling"
rm -rf "$out_root"
mkdir -p "$out_root"
source "$(dirname "$0")/lib/run_copy.sh"
run_dir=$(make_run_copy "$1" "$2" "$out_root/run")

log() { echo "full_screen_scaling: [${SECONDS}s] $*"; }

source "$(dirname "$0")/lib/x_session.sh"

step="start"
out="$out_root"
fail() { fail_showing_screen "full_screen_scaling ($step)" "$@"; }

source "$(dirname "$0")/lib/screens.sh"

# The window named "Quillmoor" of the given size (the main window), and one of neither
# that size nor 640x480 (the start-up question; the main window may show at 640x480 for
# a moment before it goes full screen).
window_sized() {
  xwininfo -root -tree |
    awk -v size="$1+" '!found && index($0, "\"Quillmoor\"") && index($0, size) { print $1; found = 1 }'
}
window_not_sized() {
  xwininfo -root -tree |
    awk -v size="$1+" '!found && index($0, "\"Quillmoor\"") && !index($0, size) &&
      !index($0, "640x480+") { print $1; found = 1 }'
}

# start_session SCREEN: Xvfb of that size; a window manager unless it is 640x480.
start_session() {
  stop_session
  start_xvfb "$1" "$out/xvfb.log" || fail "Xvfb did not start"
  if [ "$1" != 640x480 ]; then
    start_window_manager "$out/openbox.log" || fail "the window manager did not start"
  fi
}

# timer_at_full_time SCREEN KEY RENDERER NAME: the program on the session's screen,
# the start-up question answered with KEY (Return: full screen, Escape: a window), the
# timer screen entered from the menu; NAME.png is the screen at full time, taken once
# two shots a second apart agree. The pointer rests at picture point (320,160), in the
# clock's band, where nothing reacts to it.
timer_at_full_time() {
  local screen=$1 key=$2 renderer=$3 name=$4 size box end
  (cd "$run_dir" && exec env SDL_AUDIODRIVER=dummy ${renderer:+SDL_RENDER_DRIVER=$renderer} \
    ./quillmoor >"$out/program.log" 2>&1) &
  program_pid=$!
  size=$([ "$key" = Return ] && echo "$screen" || echo 640x480)
  wait_for 30 window_not_sized "$size" >/dev/null || fail "no start-up question"
  end=$((SECONDS + 30))
  while [ -z "$(window_sized "$size")" ]; do
    [ $SECONDS -lt $end ] || fail "no main window of $size"
    box=$(window_not_sized "$size")
    [ -n "$box" ] && { xdotool key --window "$box" "$key" 2>/dev/null || true; }
    sleep 1
  done
  to_screen 320 160
  xdotool mousemove "$sx" "$sy"
  sleep 2
  xdotool key Return
  sleep 2
  local shots=0
  while :; do
    import -window root "$out/$name.png"
    sleep 1
    import -window root "$out/$name-again.png"
    if [ "$(compare -metric AE "$out/$name.png" "$out/$name-again.png" null: 2>&1 || true)" = 0 ]; then
      break
    fi
    shots=$((shots + 1))
    [ $shots -lt 10 ] || fail "the screen does not come to rest"
  done
}

# Where picture point (X,Y) lands on the current screen (the picture's layout is
# $layout, WxH+X+Y): its pixel's middle, in screen pixels; sets sx, sy.
layout=640x480+0+0
to_screen() {
  local w h x y
  IFS='x+' read -r w h x y <<<"$layout"
  sx=$((x + (2 * $1 + 1) * w / 1280))
  sy=$((y + (2 * $2 + 1) * h / 960))
}

end_program() {
  kill "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
  program_pid=""
}

# Pixels of two pictures of the same size that differ by more than 8 % in a channel:
# softened edges placed differently differ by much more, rounding by less.
differing_pixels() {
  compare -metric AE -fuzz 8% "$1" "$2" null: 2>&1 || true
}

for renderer in "" opengl; do
  step="window${renderer:+-$renderer}"
  out="$out_root/$step"
  mkdir -p "$out"
  layout=640x480+0+0
  start_session 640x480
  timer_at_full_time 640x480 Escape "$renderer" window
  is_match_clock "$out/window.png" || fail "no timer screen at full time in a window"
  end_program
  picture="$out/window.png"
  log "$step: window-mode picture"

  step="1920x1080${renderer:+-$renderer}"
  out="$out_root/$step"
  mkdir -p "$out"
  layout=1440x1080+240+0
  start_session 1920x1080
  timer_at_full_time 1920x1080 Return "$renderer" full
  convert "$out/full.png" -crop "$layout" +repage "$out/picture.png"
  convert "$picture" -filter point -resize 200% -filter triangle -resize 1440x1080 \
    "$out/reference.png"
  convert "$picture" -filter point -resize 1440x1080 "$out/nearest.png"
  to_reference=$(differing_pixels "$out/picture.png" "$out/reference.png")
  to_nearest=$(differing_pixels "$out/picture.png" "$out/nearest.png")
  log "$step: pixels that differ from the reference: $to_reference, from nearest neighbour: $to_nearest"
  [ "$to_reference" -le 500 ] ||
    fail "the picture is not the reference scaling ($to_reference pixels differ)"
  [ "$to_nearest" -ge 10000 ] ||
    fail "the picture is close to a nearest-neighbour scaling ($to_nearest pixels differ)"
  for bar in 240x1080+0+0 240x1080+1680+0; do
    [ "$(maxval "$out/full.png" "$bar")" -le 0 ] || fail "the bar $bar is not black"
  done
  # Team 1's V at (20,270) of the picture: its banner replaces the clock.
  to_screen 20 270
  click "$sx" "$sy"
  sleep 1.5
  import -window root "$out/banner-full.png"
  convert "$out/banner-full.png" -crop "$layout" +repage -filter point -resize 640x480 \
    "$out/banner.png"
  is_banner1 "$out/banner.png" || fail "a click on team 1's V at ($sx,$sy) showed no banner"
  end_program
  log "$step: sharp, and the click at ($sx,$sy) reached team 1's V"

  step="1280x1024${renderer:+-$renderer}"
  out="$out_root/$step"
  mkdir -p "$out"
  layout=1280x960+0+32
  start_session 1280x1024
  timer_at_full_time 1280x1024 Return "$renderer" full
  convert "$out/full.png" -crop "$layout" +repage "$out/picture.png"
  convert "$picture" -filter point -resize 200% "$out/reference.png"
  differing=$(compare -metric AE "$out/picture.png" "$out/reference.png" null: 2>&1 || true)
  [ "$differing" = 0 ] || fail "the picture is not exactly twice the window's ($differing pixels differ)"
  for bar in 1280x32+0+0 1280x32+0+992; do
    [ "$(maxval "$out/full.png" "$bar")" -le 0 ] || fail "the bar $bar is not black"
  done
  end_program
  log "$step: exactly twice the window's picture"
done
log "passed"
