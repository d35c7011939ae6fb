#!/usr/bin/env bash
# The operator's own files in the real window, on a 640x480 virtual display, from a copy
# of the run folder: a JPEG background saved as image/back.bmp, Ogg Vorbis music at
# sound/Music/Bgm.MP3 named in Settings.dat as "sound\music\bgm.mp3" (Windows
# separators, another letter case), and a victory sound that is not there. The menu
# shows the JPEG, the match plays the music (its 660 Hz tone counted on the disk-audio
# output), and standard error names the missing file once, with its reason.
# Arguments: the program, the data pack and a scratch folder.
set -euo pipefail

binary=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
pack=$(cd "$2" && pwd)
out="${3:-/tmp}/desktop-operator-files"
data=$(cd "$(dirname "$0")/../data" && pwd)
rm -rf "$out"
mkdir -p "$out"

log() { echo "operator_files: [${SECONDS}s] $*"; }

source "$(dirname "$0")/lib/x_session.sh"

fail() {
  echo "operator_files: FAILED: $*" >&2
  [ -f "$out/program.log" ] && sed 's/^/  program: /' "$out/program.log" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$out/at-failure.png" 2>/dev/null || true
  exit 1
}

source "$(dirname "$0")/lib/screens.sh"
source "$(dirname "$0")/lib/audio.sh"

# --- The run folder: the pack, with the operator's files ------------------------------

run="$out/run"
mkdir -p "$run/image" "$run/sound/Music"
ln -s "$binary" "$run/quillmoor"
ln -s "$pack/font" "$run/font"
for f in "$pack"/image/*; do
  [ "$(basename "$f")" = back.bmp ] || ln -s "$f" "$run/image/"
done
for f in "$pack"/sound/*; do ln -s "$f" "$run/sound/"; done
# A wallpaper as most are: a JPEG, whatever its name says. Teal, 640x480.
convert -size 640x480 xc:'rgb(20,150,140)' -quality 92 "JPEG:$run/image/back.bmp"
cp "$data/tone660_long.ogg" "$run/sound/Music/Bgm.MP3"
python3 - "$run/Settings.dat" <<'EOF'
import struct, sys
record = struct.pack("<4xii4x255s255sBx", 0, 30, b"sound\\music\\bgm.mp3", b"sound\\gone.mp3", 1)
open(sys.argv[1], "wb").write(record.replace(b"\n", b"\r\n"))
EOF

# --- The run ---------------------------------------------------------------------------

start_xvfb 640x480 "$out/xvfb.log" || fail "Xvfb did not start"
audio="$out/audio.raw"
(cd "$run" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio" \
  ./quillmoor >"$out/program.log" 2>&1) &
program_pid=$!

wait_for 30 question_window >/dev/null || fail "no start-up question"
end=$((SECONDS + 30))
while [ -z "$(main_window)" ]; do
  [ $SECONDS -lt $end ] || fail "no main window"
  box=$(question_window)
  [ -n "$box" ] && { xdotool key --window "$box" Escape 2>/dev/null || true; }
  sleep 1
done

# The menu over the JPEG: teal where no text or box is drawn.
is_menu() {
  [ "$(maxval "$1" 200x40+220+148)" -ge 240 ] || return 1
  local r g b
  r=$(mean "$1" 100x60+0+0 r) g=$(mean "$1" 100x60+0+0 g) b=$(mean "$1" 100x60+0+0 b)
  [ "$r" -le 30 ] && [ "$g" -ge 140 ] && [ "$g" -le 160 ] && [ "$b" -ge 130 ] && [ "$b" -le 150 ]
}
end=$((SECONDS + 20))
until shot menu && is_menu "$out/menu.png"; do
  [ $SECONDS -lt $end ] || fail "no menu over the JPEG background"
  sleep 0.3
done
log "menu over the JPEG background"

# The timer, then a match: after the countdown and the start whistle, only the music.
xdotool mousemove 320 160
sleep 0.3
xdotool key Return
sleep 2
xdotool key space
sleep 8
from=$(audio_size "$audio")
end=$((SECONDS + 20))
while [ "$(audio_size "$audio")" -lt $((from + 176400)) ]; do
  [ $SECONDS -lt $end ] || fail "the audio output stalled"
  sleep 0.1
done
# Rising zero crossings of the left channel in one second: a 660 Hz tone gives 660.
crossings=$(python3 - "$audio" "$from" <<'EOF'
import array, sys
with open(sys.argv[1], "rb") as f:
    f.seek(int(sys.argv[2]) & ~3)
    data = array.array("h", f.read(176400))
left = data[0::2]
loud = max((abs(v) for v in left), default=0) > 3000
print(sum(1 for a, b in zip(left, left[1:]) if a < 0 <= b) if loud else 0)
EOF
)
[ "$crossings" -ge 640 ] && [ "$crossings" -le 680 ] || fail "the Ogg music does not play (crossings $crossings)"
log "music plays ($crossings crossings a second)"

kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=""

grep -Fxq 'quillmoor: cannot use "sound\gone.mp3": not found' "$out/program.log" ||
  fail "standard error does not name the missing victory sound"
lines=$(grep -c '^quillmoor: cannot use' "$out/program.log" || true)
[ "$lines" -eq 1 ] || fail "$lines lines about files, expected 1"
log "passed: the missing victory sound named once"
