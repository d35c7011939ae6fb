#!/usr/bin/env bash
# The road of one match in the real window, on a 640x480 virtual display, from a copy of
# the run folder so that Settings.dat is the test's own.
#   no-settings: in a window, without Settings.dat. Enter the timer from the menu, answer
#     the notice, start with Space, watch the countdown and the clock run, score, show a
#     V banner, reset, go back to the menu through "top" and "はい", and end through
#     "終了" with exit code 0.
#   default-settings: in full screen under a window manager, with the build's
#     Settings.dat. Start a match and check on the disk-audio output that the music
#     plays while the clock runs, stops on pause, and that V plays the victory sound;
#     then close the window (Alt+F4) and expect exit code 0.
# Arguments: the run folder (binary and data) and a scratch folder.
set -euo pipefail

run_dir=$(cd "$1" && pwd)
out_root="${2:-/tmp}/desktop-match-road"
rm -rf "$out_root"
mkdir -p "$out_root"

log() { echo "match_road: [${SECONDS}s] $*"; }

source "$(dirname "$0")/lib/x_session.sh"

step="start"
out="$out_root"
fail() {
  echo "match_road ($step): FAILED: $*" >&2
  [ -f "$out/program.log" ] && sed 's/^/  program: /' "$out/program.log" >&2
  if [ -n "${DISPLAY:-}" ]; then
    import -window root "$out/at-failure.png" 2>/dev/null || true
    xwininfo -root -tree >"$out/at-failure-windows.txt" 2>&1 || true
    echo "  screen and windows at the failure: $out/at-failure.png, $out/at-failure-windows.txt" >&2
  fi
  exit 1
}

source "$(dirname "$0")/lib/screens.sh"
source "$(dirname "$0")/lib/audio.sh"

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

# The build's default Settings.dat. When the run folder has none, or one that no longer
# names the pack's music and victory sound with red on the left (saved settings), the
# default record is written in the program's stored form instead: 528 bytes, each 0x0A
# stored as 0x0D 0x0A.
put_default_settings() {
  python3 - "$run_dir/Settings.dat" "$1/Settings.dat" <<'EOF'
import os, struct, sys
layout = struct.Struct("<4xii4x255s255sBx")
source, target = sys.argv[1], sys.argv[2]
if os.path.isfile(source):
    stored = open(source, "rb").read()
    record = stored.replace(b"\r\n", b"\n")
    if len(record) == layout.size:
        _, _, music, victory, red_on_left = layout.unpack(record)
        if (music.split(b"\0")[0], victory.split(b"\0")[0], red_on_left) == (
                b"sound/bgm.mp3", b"sound/victory.mp3", 1):
            open(target, "wb").write(stored)
            sys.exit(0)
    print("match_road: the run folder's Settings.dat is not the default one; using the default")
else:
    print("match_road: the run folder has no Settings.dat; using the default")
record = layout.pack(3, 0, b"sound/bgm.mp3", b"sound/victory.mp3", 1)
open(target, "wb").write(record.replace(b"\n", b"\r\n"))
EOF
}

start_program() {  # start_program RUN-COPY AUDIO-FILE
  (cd "$1" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$2" \
    ./quillmoor >"$out/program.log" 2>&1) &
  program_pid=$!
}

wait_exit() {  # wait_exit SECONDS: the program ends by itself with exit code 0
  local end=$((SECONDS + $1)) rc
  while kill -0 "$program_pid" 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 0.2; done
  kill -0 "$program_pid" 2>/dev/null && fail "the program did not end"
  set +e
  wait "$program_pid"
  rc=$?
  set -e
  program_pid=""
  [ "$rc" -eq 0 ] || fail "exit code $rc"
}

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

click 25 10
wait_screen 10 top-question is_top_question || fail "no question after top"
click 200 265
wait_screen 10 menu-again is_menu || fail "the menu did not come back"
log "$step: back on the menu"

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
openbox >"$out/openbox.log" 2>&1 &
wm_pid=$!
# The window manager settles before the program opens its first window.
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -o 'window id.*'; }
wait_for 20 wm_ready >/dev/null || fail "the window manager did not start"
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

# Pause: the click, then silence.
xdotool key space
sleep 0.8
paused=$(next_level "$audio" 8)
[ "$paused" -le 30 ] || fail "sound goes on after the pause (level $paused)"

xdotool mousemove 20 270
sleep 0.3
before_victory=$(audio_size "$audio")
click 20 270
wait_screen 5 banner is_banner1 || fail "no banner after team 1's V"
wait_audio "$audio" $((before_victory + audio_bytes_per_second)) 20
victory=$(audio_rms "$audio" "$before_victory" $((before_victory + audio_bytes_per_second)))
[ "$victory" -ge 300 ] || fail "no victory sound (level $victory)"
log "$step: levels: music $music, paused $paused, victory $victory"

# Close the window as an operator would.
xdotool key alt+F4
wait_exit 20
log "$step: passed (exit 0)"
