#!/usr/bin/env bash
# The Windows release's quillmoor.exe under Wine playing into a real PulseAudio server
# (`pulseaudio -n`, one null output and no fallback) through Wine's WASAPI, with SDL's
# default audio driver (WINDOWS_AUDIO_DRIVER names another, e.g. directsound), as a
# Windows machine plays into its audio service:
#   credits  ended from the menu by "終了" and the credits: exit code 0 within 20 s
#   closed   ended on the menu by closing the window: exit code 0 within 8 s
#   output   the music heard at the output's monitor, the only output removed for 3 s
#            while it plays and brought back: the clock goes on meanwhile and the music
#            is heard again within 2 s; then the window closed while the music plays:
#            exit code 0 within 8 s
# Arguments: the unzipped release folder and a scratch folder. WINEPREFIX names a Wine
# prefix (scripts/windows/wine.sh makes one); no other Wine program may run in it
# meanwhile.
set -euo pipefail

release_dir=$(cd "$1" && pwd)
out_root="${2:-/tmp}/desktop-windows-sound-server"
rm -rf "$out_root"
mkdir -p "$out_root"
: "${WINEPREFIX:?give the Wine prefix to run in (scripts/windows/wine.sh makes one)}"
here=$(cd "$(dirname "$0")/.." && pwd)

log() { echo "windows sound server: [${SECONDS}s] $*"; }

source "$here/lib/x_session.sh"
source "$here/lib/screens.sh"
source "$here/lib/audio.sh"
source "$here/lib/sound_server.sh"
source "$here/../../scripts/windows/wine.sh"

run=start
out=$out_root
fail() {
  echo "windows sound server ($run): FAILED: $*" >&2
  [ -f "$out/program.log" ] && sed 's/^/  program: /' "$out/program.log" | tail -20 >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$out/at-failure.png" 2>/dev/null || true
  exit 1
}

sound_server_start pulseaudio "$out_root/server"
output_add hdmi
start_xvfb 640x480 "$out_root/xvfb.log" || fail "Xvfb did not start"
wine_start "$WINEPREFIX"
trap 'status=$?; stop_session || status=1; wine_stop; sound_server_stop; exit $status' EXIT

# The start-up question under Wine: the one "Quillmoor" window narrower than the screen.
question_window() {
  window_tree | awk '!found && index($0, "\"Quillmoor\"") {
      split($0, a, /\)  /); split(a[2], g, "x"); if (g[1] + 0 < 600) { print $1; found = 1 } }'
}
start_program() {
  out="$out_root/$run"
  mkdir -p "$out"
  local folder="$out/release"
  cp -r "$release_dir" "$folder"
  # The menu highlights the item under the pointer: rest it on the title.
  xdotool mousemove 320 160
  local driver=()
  [ -z "${WINDOWS_AUDIO_DRIVER:-}" ] || driver=(SDL_AUDIODRIVER="$WINDOWS_AUDIO_DRIVER")
  (cd "$folder" && exec env -u SDL_AUDIODRIVER "${driver[@]}" "$WINE" quillmoor.exe \
    >"$out/program.log" 2>&1) &
  program_pid=$!
  wait_for 60 question_window >/dev/null || fail "no start-up question"
  local box end=$((SECONDS + 30))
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
}
close_window() { xdotool key --window "$(main_window)" alt+F4; }

run=credits
start_program
xdotool key Up
xdotool key Return
wait_exit 20 "the program did not end after the credits"
log "$run: passed"

run=closed
start_program
close_window
wait_exit 8 "the program did not end within 8 s of its window closed"
log "$run: passed"

run=output
start_program
xdotool key Return
wait_screen 20 full is_match_clock || fail "no timer screen"
xdotool key space
wait_screen 8 countdown is_countdown || fail "no start countdown after Space"
wait_screen 15 running is_match_clock || fail "no clock after the countdown"
sleep 1.5
record_start hdmi "$out/before.raw"
[ "$(next_level "$out/before.raw" 10)" -ge 300 ] || fail "no music at the output"
record_stop
shot before-gap
output_remove
sleep 3
shot in-gap
[ "$(changed_pixels "$out/before-gap.png" "$out/in-gap.png" "$clock_band")" -gt 0 ] ||
  fail "the clock stopped while the output was gone"
output_add hdmi
end=$(($(date +%s%N) + 2000000000))
while [ -z "$(streams_into hdmi)" ]; do  # Wine names its streams itself
  [ "$(date +%s%N)" -lt "$end" ] || fail "no stream into the returned output within 2 s"
  sleep 0.05
done
record_start hdmi "$out/after.raw"
[ "$(next_level "$out/after.raw" 10)" -ge 300 ] || fail "no music after the output came back"
record_stop
close_window
wait_exit 8 "the program did not end within 8 s of its window closed while the music played"
log "$run: passed"
