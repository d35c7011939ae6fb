#!/usr/bin/env bash
# The Windows release's quillmoor.exe under Wine on a 640x480 virtual display, run from
# a copy of the unzipped release (with libmpg123-0.dll beside the exe, which decodes the
# music) in a folder whose name is Japanese and has a space.
# Its Settings.dat names the music "sound/音楽.mp3" (CP932 bytes; the default music is
# removed, so only that file can play). Answers the start-up question, checks the menu's
# pixels, enters the timer, starts it with Space, sees the countdown and the clock run,
# hears the music and the victory sound on SDL's disk audio output, presses SAVE on the
# settings screen and checks the stored form written, and ends through "終了" and the
# credits with exit code 0. Prints the time from start to the question.
# Arguments: the unzipped release folder (quillmoor.exe and its data) and a scratch
# folder. WINEPREFIX names a Wine prefix (scripts/windows/wine.sh makes one); no other
# Wine program may run in it meanwhile.
set -euo pipefail

release_dir=$(cd "$1" && pwd)
out_root="${2:-/tmp}/desktop-windows-release"
rm -rf "$out_root"
mkdir -p "$out_root"
: "${WINEPREFIX:?give the Wine prefix to run in (scripts/windows/wine.sh makes one)}"
here=$(cd "$(dirname "$0")/.." && pwd)

log() { echo "windows release: [${SECONDS}s] $*"; }

source "$here/lib/x_session.sh"

step="start"
out="$out_root"
fail() {
  echo "windows release ($step): FAILED: $*" >&2
  [ -f "$out/program.log" ] && sed 's/^/  program: /' "$out/program.log" | tail -40 >&2
  if [ -n "${DISPLAY:-}" ]; then
    import -window root "$out/at-failure.png" 2>/dev/null || true
    xwininfo -root -tree >"$out/at-failure-windows.txt" 2>&1 || true
    echo "  screen and windows at the failure: $out/at-failure.png, $out/at-failure-windows.txt" >&2
  fi
  exit 1
}

source "$here/lib/screens.sh"
source "$here/lib/audio.sh"

# The start-up question under Wine: the one "Quillmoor" window narrower than the screen
# (the main window shows briefly at other sizes before it fills the screen, and a Return
# it received would enter the timer).
question_window() {
  window_tree | awk '!found && index($0, "\"Quillmoor\"") {
      split($0, a, /\)  /); split(a[2], g, "x"); if (g[1] + 0 < 600) { print $1; found = 1 } }'
}
# Answers Yes (Return) once the box is there, and asks again only after the box is gone
# without a main window.
answer_yes() {
  wait_for 60 question_window >/dev/null || fail "no start-up question"
  local box end=$((SECONDS + 30)) i
  while [ -z "$(main_window)" ]; do
    [ $SECONDS -lt $end ] || fail "no main window"
    box=$(question_window)
    [ -n "$box" ] && { xdotool key --window "$box" Return 2>/dev/null || true; }
    for i in $(seq 1 25); do
      [ -n "$(question_window)" ] || break
      sleep 0.2
    done
  done
}

# The operator's folder: a copy of the release, with the music under a Japanese name.
folder="$out_root/クイルムーア 大会"
cp -r "$release_dir" "$folder"
[ -f "$folder/libmpg123-0.dll" ] || fail "no libmpg123-0.dll beside quillmoor.exe in the release"
mv "$folder/sound/bgm.mp3" "$folder/sound/音楽.mp3"
settings_record() {  # settings_record MINUTES: the stored form on stdout
  /usr/bin/python3 - "$1" <<'PY'
import struct, sys
layout = struct.Struct("<4xii4x255s255sBx")
record = layout.pack(int(sys.argv[1]), 0, "sound/音楽.mp3".encode("cp932"),
                     b"sound/victory.mp3", 1)
sys.stdout.buffer.write(record.replace(b"\n", b"\r\n"))
PY
}
settings_record 3 >"$folder/Settings.dat"
cp "$folder/Settings.dat" "$out_root/expected-Settings.dat"

start_xvfb 640x480 "$out_root/xvfb.log" || fail "Xvfb did not start"
# Wine's desktop on this display: a server of its own for the test, ended at exit.
source "$here/../../scripts/windows/wine.sh"
wine_start "$WINEPREFIX"
trap 'status=$?; stop_session || status=1; wine_stop; exit $status' EXIT
log "display $DISPLAY, folder $folder"

step=question
audio="$out_root/audio.raw"
started=$(date +%s.%N)
(cd "$folder" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio" \
  "$WINE" quillmoor.exe >"$out/program.log" 2>&1) &
program_pid=$!
wait_for 60 question_window >/dev/null || fail "no start-up question"
asked=$(date +%s.%N)
log "start-up question after $(awk -v a="$asked" -v s="$started" 'BEGIN { printf "%.2f", a - s }') s"
shot question
# Yes: full screen, which on this screen is the 640x480 picture itself (Wine draws its own
# frame around a window when no window manager runs, which would move the picture).
answer_yes

step=menu
wait_screen 20 menu is_menu || fail "no menu"
log "$step: title $(maxval "$out/menu.png" 200x40+220+148), highlight r $(mean "$out/menu.png" 3x3+276+236 r) g $(mean "$out/menu.png" 3x3+276+236 g)"
# Without a window manager keys go to the window under the pointer: rest it on the
# title, away from the items.
xdotool mousemove 320 160
sleep 0.3
xdotool key Return

step=timer
# No notice: the settings file was read.
wait_screen 20 full is_match_clock || fail "no timer screen (or a notice although Settings.dat is there)"
sleep 1
shot full-later
[ "$(changed_pixels "$out/full.png" "$out/full-later.png" 560x230+40+50)" -eq 0 ] ||
  fail "the clock moves before the start"
log "$step: timer screen at full time"

xdotool key space
wait_screen 6 countdown is_countdown || fail "no start countdown after Space"
log "$step: countdown"
wait_screen 15 running1 is_match_clock || fail "no clock after the countdown"
sleep 2.2
shot running2
moved=$(changed_pixels "$out/running1.png" "$out/running2.png" 560x230+40+50)
[ "$moved" -gt 100 ] || fail "the shown time did not change while running ($moved pixels)"
log "$step: clock runs ($moved pixels changed)"

step=sound
# The start whistle sounds for the first second; after it, only the music.
music=$(next_level "$audio" 10)
[ "$music" -ge 300 ] || fail "no music from sound/音楽.mp3 while the clock runs (level $music)"
pause_then_victory "$audio"
log "$step: levels: music $music, paused $paused, victory $victory"

step=save
click 25 10
wait_screen 10 top-question is_top_question || fail "no question after top"
click 200 265
wait_screen 10 menu-again is_menu || fail "the menu did not come back"
click 300 280  # 設定
sleep 1.5
shot settings
# The file on disk changes behind the program's back; SAVE writes the program's record.
settings_record 9 >"$folder/Settings.dat"
click 320 430  # SAVE
sleep 1.5
shot saved
cmp -s "$folder/Settings.dat" "$out_root/expected-Settings.dat" ||
  fail "SAVE did not write the stored form ($(stat -c %s "$folder/Settings.dat") bytes; see $folder/Settings.dat)"
log "$step: Settings.dat written in the stored form ($(stat -c %s "$folder/Settings.dat") bytes, music name in CP932)"
click 300 240  # OK on the notice
sleep 0.8
click 25 10  # top
wait_screen 10 leave-question is_top_question || fail "no question after top on the settings screen"
click 200 265
wait_screen 10 menu-last is_menu || fail "the menu did not come back from the settings"

step=end
click 300 310  # 終了
wait_exit 30 "the program did not end after the credits"
log "passed (exit 0, $(audio_size "$audio") bytes of audio)"
