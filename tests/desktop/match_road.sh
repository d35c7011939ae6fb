#!/usr/bin/env bash
# The road of one match in the real window, on a 640x480 virtual display, from
# a scratch run folder, so that Settings.dat is the test's own.
#   no-settings: in a window, without Settings.dat. Enter the timer from the menu, answer
#     the notice, start with Space, watch the countdown and the clock run, score, show a
#     V banner, reset; "top" with Space pressed while its question waits, and "いいえ" (no
#     countdown follows); "top" with Down and Enter pressed meanwhile, and "はい" (the
#     menu, which stays); end through "終了" with exit code 0.
#   default-settings: in full screen under a window manager, with the build's
#     Settings.dat. Start a match and check on the disk-audio output that the music
#     plays while the clock runs, stops on pause, and that V plays the victory sound;
#     then close the window (Alt+F4) and expect exit code 0.
# Arguments: the program, the data pack and a scratch folder.
set -euo pipefail

out_root="${3:-/tmp}/desktop-match-road"
rm -rf "$out_root"
mkdir -p "$out_root"
source "$(dirname "$0")/lib/run_copy.sh"
# The links every run copy below is made from; its Settings.dat is the pack's default.
run_dir=$(make_run_copy "$1" "$2" "$out_root/pack-run")

log() { echo "match_road: [${SECONDS}s] $*"; }

source "$(dirname "$0")/lib/x_session.sh"

step="start"
out="$out_root"
fail() { fail_showing_screen "match_road ($step)" "$@"; }

# Windows, screenshots, clicks and what the screens look like.
source "$(dirname "$0")/lib/screens.sh"

# --- Run folders ------------------------------------------------------------------

# A copy of the run folder: the binary and the data linked, Settings.dat the test's own.
make_run_copy() {
  local dir=$1
  mkdir -p "$dir"
  local item
  for item in quillmoor image sound font; do
    [ -e "$run_dir/$item" ] || fail "the run folder has no $item"
    ln -s "$run_dir/$item" "$dir/$item"
  done
}

# The build's default Settings.dat.
put_default_settings() { cp "$run_dir/Settings.dat" "$1/Settings.dat"; }

start_program() {  # start_program RUN-COPY AUDIO-FILE
  (cd "$1" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$2" \
    ./quillmoor >"$out/program.log" 2>&1) &
  program_pid=$!
}


# The disk audio output's size and levels.
source "$(dirname "$0")/lib/audio.sh"

# --- The display ------------------------------------------------------------------

start_xvfb 640x480 "$out_root/xvfb.log" || fail "Xvfb did not start"
log "display $DISPLAY"

# --- Without Settings.dat -----------------------------------------------------------

step=no-settings
out="$out_root/$step"
mkdir -p "$out"
make_run_copy "$out/run"
start_program "$out/run" "$out/audio.raw"

answer_question Escape  # No: a window
wait_screen 20 menu is_menu || fail "no menu"
# Without a window manager keys go to the window under the pointer: rest it on the
# title, away from the items.
xdotool mousemove 320 160
sleep 0.3
xdotool key Return
wait_screen 20 notice is_notice || fail "no notice about the missing settings file"
log "$step: menu, timer entered, notice shown"

# OK, away from the AllReset button just below it.
click 300 240
wait_screen 15 full is_match_clock || fail "no timer screen after the notice"
# The clock stands at full time.
sleep 1
shot full-later
[ "$(changed_pixels "$out/full.png" "$out/full-later.png" "$clock_band")" -eq 0 ] ||
  fail "the clock moves before the start"
log "$step: timer screen at full time"

xdotool key space
wait_screen 6 countdown is_countdown || fail "no start countdown after Space"
log "$step: countdown ($(count_colour "$out/countdown.png" 440x440+100+20 220,220,0) sector pixels)"

# The countdown takes five seconds, then the clock runs.
wait_screen 15 running1 is_match_clock || fail "no clock after the countdown"
sleep 2.2
shot running2
is_match_clock "$out/running2.png" || fail "the clock went away while running"
moved=$(changed_pixels "$out/running1.png" "$out/running2.png" "$clock_band")
[ "$moved" -gt 100 ] || fail "the shown time did not change while running ($moved pixels)"
[ "$(changed_pixels "$out/full.png" "$out/running2.png" "$clock_band")" -gt 100 ] ||
  fail "the running clock shows full time"
log "$step: clock runs ($moved pixels changed)"

# +1 for team 1: its score "0" becomes "1"; team 2's stays.
score1_area=120x110+100+320
score2_area=120x110+420+320
click 200 465
xdotool mousemove 300 240
sleep 0.8
shot scored
[ "$(changed_pixels "$out/running2.png" "$out/scored.png" "$score1_area")" -gt 50 ] ||
  fail "team 1's score did not change"
[ "$(changed_pixels "$out/running2.png" "$out/scored.png" "$score2_area")" -eq 0 ] ||
  fail "team 2's score changed"
log "$step: scored"

click 20 270
wait_screen 5 banner is_banner1 || fail "no banner after team 1's V"
log "$step: V banner"

# R resets the clock behind the banner; V again hides the banner and shows full time,
# standing still.
xdotool key r
sleep 0.5
click 20 270
wait_screen 5 reset is_match_clock || fail "no clock after the banner was hidden"
sleep 1.2
shot reset-later
[ "$(changed_pixels "$out/full.png" "$out/reset.png" "$clock_band")" -eq 0 ] ||
  fail "the clock is not back at full time after R"
[ "$(changed_pixels "$out/reset.png" "$out/reset-later.png" "$clock_band")" -eq 0 ] ||
  fail "the clock runs after R"
log "$step: reset to full time"

# Keys pressed while the question after "top" waits end with it. Space, then "いいえ":
# the countdown does not begin and the clock stands.
click 25 10
wait_screen 10 top-question is_top_question || fail "no question after top"
xdotool key space
sleep 0.3
click 435 265
for i in 1 2 3 4 5 6 7 8; do
  sleep 0.3
  shot after-no-$i
  is_countdown "$out/after-no-$i.png" && fail "Space pressed during the question started the countdown"
done
is_match_clock "$out/after-no-8.png" || fail "no timer screen after いいえ"
[ "$(changed_pixels "$out/reset.png" "$out/after-no-8.png" "$clock_band")" -eq 0 ] ||
  fail "the clock moved after いいえ"
log "$step: Space during the question did nothing"

# Down and Enter, then "はい": the menu opens and stays (not the settings screen).
click 25 10
wait_screen 10 top-question-2 is_top_question || fail "no question after top"
xdotool key Down
sleep 0.2
xdotool key Return
sleep 0.3
click 200 265
wait_screen 10 menu-again is_menu || fail "the menu did not come back"
for i in 1 2 3 4 5 6; do
  sleep 0.3
  shot menu-stays-$i
  is_menu "$out/menu-stays-$i.png" || fail "the menu went away: keys pressed during the question acted"
done
log "$step: back on the menu; Down and Enter during the question did nothing"

# "終了" (Up from the first item), then the credits end the program.
xdotool mousemove 320 160
sleep 0.3
xdotool key Up
sleep 0.5
xdotool key Return
wait_exit 30
[ "$(audio_size "$out/audio.raw")" -gt 0 ] || fail "nothing was played"
log "$step: passed (exit 0)"

# --- With the default Settings.dat ---------------------------------------------------

step=default-settings
out="$out_root/$step"
mkdir -p "$out"
make_run_copy "$out/run"
put_default_settings "$out/run"
# The window manager settles before the program opens its first window.
start_window_manager "$out/openbox.log" || fail "the window manager did not start"
audio="$out/audio.raw"
start_program "$out/run" "$audio"

# Yes: full screen, which on this screen is the 640x480 picture itself.
answer_question Return
wait_screen 20 menu is_menu || fail "no menu"
xdotool mousemove 320 160
sleep 0.3
xdotool key Return
# No notice: the settings file is there.
wait_screen 20 full is_match_clock || fail "no timer screen (or a notice although Settings.dat is there)"
log "$step: timer screen without a notice"

xdotool key space
wait_screen 6 countdown is_countdown || fail "no start countdown after Space"
wait_screen 15 running is_match_clock || fail "no clock after the countdown"
log "$step: clock runs"
# The start whistle sounds for the first second; after it, only the music.
sleep 1.5
music=$(next_level "$audio" 10)
[ "$music" -ge 300 ] || fail "no music while the clock runs (level $music)"

pause_then_victory "$audio"
log "$step: levels: music $music, paused $paused, victory $victory"

# Close the window as an operator would.
xdotool key alt+F4
wait_exit 20
log "$step: passed (exit 0)"
