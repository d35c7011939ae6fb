# Shared by the desktop tests: what SDL's disk audio driver (SDL_AUDIODRIVER=disk) wrote.
# Source it; a stall calls the caller's `fail`.

# SDL's disk driver writes 16-bit stereo at 44.1 kHz: 176,400 bytes a second.
audio_bytes_per_second=176400
audio_size() { stat -c %s "$1" 2>/dev/null || echo 0; }
# Waits until the audio file holds at least BYTES bytes.
wait_audio() {  # wait_audio FILE BYTES SECONDS
  local end=$((SECONDS + $3))
  while [ "$(audio_size "$1")" -lt "$2" ]; do
    [ $SECONDS -lt $end ] || fail "the audio output stalled below $2 bytes"
    sleep 0.1
  done
}
# Root mean square of the samples between two byte offsets (0-32767).
audio_rms() {  # audio_rms FILE FROM TO
  python3 - "$@" <<'EOF'
import array, math, sys
path, start, end = sys.argv[1], int(sys.argv[2]) & ~3, int(sys.argv[3]) & ~3
with open(path, "rb") as f:
    f.seek(start)
    data = array.array("h", f.read(end - start))
print(int(math.sqrt(sum(v * v for v in data) / len(data))) if data else 0)
EOF
}
# The level of the next TENTHS tenths of a second of output, from now on.
next_level() {  # next_level FILE TENTHS
  local from to
  from=$(audio_size "$1")
  to=$((from + $2 * audio_bytes_per_second / 10))
  wait_audio "$1" "$to" 20
  audio_rms "$1" "$from" "$to"
}

# On the running match screen (needs screens.sh): Space pauses, and the music must fall
# silent; then team 1's "V" must show the banner and play the victory sound. Sets
# `paused` and `victory` to the levels heard.
pause_then_victory() {  # pause_then_victory FILE
  local before
  xdotool key space
  sleep 0.8
  paused=$(next_level "$1" 8)
  [ "$paused" -le 30 ] || fail "sound goes on after the pause (level $paused)"
  xdotool mousemove 20 270
  sleep 0.3
  before=$(audio_size "$1")
  click 20 270
  wait_screen 5 banner is_banner1 || fail "no banner after team 1's V"
  wait_audio "$1" $((before + audio_bytes_per_second)) 20
  victory=$(audio_rms "$1" "$before" $((before + audio_bytes_per_second)))
  [ "$victory" -ge 300 ] || fail "no victory sound (level $victory)"
}
