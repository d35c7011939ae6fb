#!/usr/bin/env bash
# The program on real sound servers from Debian's packages, as operators' machines have
# them: PulseAudio (`pulseaudio -n`: null outputs of the test's own, no fallback output)
# and PipeWire (pipewire, wireplumber and pipewire-pulse on a private D-Bus session),
# with SDL's pipewire, pulseaudio and default audio drivers, listening at the output's
# monitor:
#   endings   the credits, the window closed and SIGTERM with nothing playing, the
#             window closed and SIGTERM while the music plays: each within 8 s (the
#             credits 20 s), exit code 0, nothing printed but the kit's sound lines
#   cues      one match (00:05): every sound of the program's sound log heard at the
#             output, in order, each within one audio buffer of where the log puts it
#   outputs   the only output removed and brought back on the menu, while the music
#             plays and in a paused match: the program keeps running (the clock goes on),
#             the music's stream is in the returned output within 2 s, and at rest the
#             next sound is heard there
#   late      started while the server has no output, one added later: no crash, and
#             sound within 2 s
# Ends with the count of passed runs per server, driver and case.
# Arguments: the program, the data pack, the build folder (with the probe) and, to run
# only them, a server, a driver and cases (ctest runs one entry per server and driver,
# side by side, and the cues, which time what is heard, each alone).
set -euo pipefail

only=${4:+-$4}${5:+-$5}${6:+-${6// /-}}
out_root="${3:-/tmp}/desktop-sound-servers$only"
probe="${3:-/tmp}/tests/quillmoor_sound_probe"
rm -rf "$out_root"
mkdir -p "$out_root"
source "$(dirname "$0")/lib/run_copy.sh"
run_dir=$(make_run_copy "$1" "$2" "$out_root/run")
pack=$2
here=$(cd "$(dirname "$0")" && pwd)

log() { echo "sound servers: [${SECONDS}s] $*"; }

source "$here/lib/x_session.sh"
source "$here/lib/screens.sh"
source "$here/lib/audio.sh"
source "$here/lib/sound_server.sh"

# A failure ends only its run (a subshell); the summary counts it.
fail() {
  echo "sound servers ($run): FAILED: $*" >&2
  [ -f "$out/program.log" ] && sed 's/^/  program: /' "$out/program.log" >&2
  if [ -n "${DISPLAY:-}" ] && [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    import -window root "$out/at-failure.png" 2>/dev/null || true
  fi
  exit 1
}

# The kit's lines about the audio device, each as it must read.
sound_line='^quillmoor: (no audio device: running silently \(.+\)|the audio device was lost: running silently until it is back|the audio device is back: playing sound|an audio device is there now: playing sound)$'
# What the program printed besides them.
other_output() { without_web_address "$1" | grep -v -E "$sound_line" || true; }
bad_output() {
  grep -E -i 'X Error|XIO|fatal IO|malloc|corrupted|double free|segmentation|Aborted|AddressSanitizer|runtime error|terminate called|core dumped' "$1"
}

# start_program DIR [ENV...]: the program of DIR on a display of its own under a window
# manager, with the audio driver of the run, up to its menu.
start_program() {
  local dir=$1
  shift
  start_xvfb 640x480 "$out/xvfb.log" || fail "Xvfb did not start"
  start_window_manager "$out/openbox.log" || fail "the window manager did not start"
  xdotool mousemove 320 160
  local driver=()
  [ "$driver_name" = default ] || driver=(SDL_AUDIODRIVER="$driver_name")
  (cd "$dir" && exec env -u SDL_AUDIODRIVER "${driver[@]}" "$@" ./quillmoor >"$out/program.log" 2>&1) &
  program_pid=$!
  answer_question Return
  wait_screen 20 menu is_menu || fail "no menu"
}

# From the menu to the running clock with the music.
start_match() {
  xdotool key Return
  wait_screen 20 full is_match_clock || fail "no timer screen"
  xdotool key space
  wait_screen 8 countdown is_countdown || fail "no start countdown after Space"
  wait_screen 15 running is_match_clock || fail "no clock after the countdown"
}

# Waits for the program to end by itself within SECONDS; fails on anything but exit 0
# and the kit's sound lines.
expect_clean_end() {  # expect_clean_end SECONDS
  local end=$((SECONDS + $1)) rc=0
  while kill -0 "$program_pid" 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 0.1; done
  if kill -0 "$program_pid" 2>/dev/null; then
    kill -KILL "$program_pid" 2>/dev/null || true
    program_pid=""
    fail "still running $1 s after its ending"
  fi
  wait "$program_pid" || rc=$?
  program_pid=""
  ! bad_output "$out/program.log" >/dev/null ||
    fail "the program printed: $(bad_output "$out/program.log" | head -n 3)"
  [ "$rc" -eq 0 ] || fail "exit code $rc, expected 0"
  [ -z "$(other_output "$out/program.log")" ] ||
    fail "unexpected output: $(other_output "$out/program.log" | head -n 3)"
}

# Whether the program's stream plays into output NAME (its index when it does).
program_plays_into() { streams_into "$1" Quillmoor; }

# The output is back while the music plays: the program's stream plays into it within
# 2 s of its return. (At rest the program has no stream: the next sound opens one.)
expect_stream_back_within_2s() {
  local end
  end=$(($(date +%s%N) + 2000000000))
  while [ -z "$(program_plays_into hdmi)" ]; do
    [ "$(date +%s%N)" -lt "$end" ] || fail "no stream into the returned output within 2 s"
    sleep 0.05
  done
}

# --- The cases; each runs in a subshell of its own ---------------------------------

case_endings() {  # case_endings ENDING
  local ending=$1
  start_program "$run_dir"
  case $ending in
    credits)
      xdotool key Up
      xdotool key Return
      expect_clean_end 20
      ;;
    menu-closed) xdotool key alt+F4 && expect_clean_end 8 ;;
    menu-sigterm) kill -TERM "$program_pid" && expect_clean_end 8 ;;
    music-closed | music-sigterm)
      start_match
      if [ "$driver_name" != pipewire ] || [ "$server" = pipewire ]; then
        [ -n "$(program_plays_into hdmi)" ] || fail "the program plays into no output"
      fi
      if [ "$ending" = music-closed ]; then xdotool key alt+F4; else kill -TERM "$program_pid"; fi
      expect_clean_end 8
      ;;
  esac
}

case_cues() {
  local dir="$out/run"
  mkdir -p "$dir"
  make_run_copy "$probe" "$pack" "$dir" >/dev/null
  # 00:05, the pack's music and victory sound, red on the left (the program's stored form).
  /usr/bin/python3 - "$dir/Settings.dat" <<'EOF'
import struct, sys
record = struct.pack("<4xii4x255s255sBx", 0, 5, b"sound/bgm.mp3", b"sound/victory.mp3", 1)
open(sys.argv[1], "wb").write(record.replace(b"\n", b"\r\n"))
EOF
  record_start hdmi "$out/output.raw"
  start_program "$dir" QUILLMOOR_SOUND_LOG="$out/sound.log"
  start_match
  # The warnings at 00:03-00:01 and the whistle at 00:00, then team 1's V.
  sleep 6.5
  click 20 270
  wait_screen 5 banner is_banner1 || fail "no banner after team 1's V"
  sleep 2
  kill -TERM "$program_pid"
  expect_clean_end 8
  record_stop
  mkdir -p "$out/cues"
  local path
  for path in $(awk '$2 == "play" { print $3 }' "$out/sound.log" | sort -u); do
    "$probe" --decode "$dir/$path" "$out/cues/${path//\//_}.raw" || fail "cannot decode $path"
  done
  /usr/bin/python3 "$here/lib/cue_onsets.py" "$out/output.raw" "$out/sound.log" "$out/cues" \
    >"$out/onsets.txt" || fail "cues not heard where the log puts them: $(cat "$out/onsets.txt")"
  sed 's/^/    /' "$out/onsets.txt"
  for path in start.mp3 start_count.mp3 whistle.mp3 bgm.mp3 menu_3.mp3 victory.mp3; do
    grep -q "$path" "$out/onsets.txt" || fail "$path was not played"
  done
}

case_outputs() {
  start_program "$run_dir"
  # On the menu: nothing plays (the device rests); the next sound after the output's
  # return is heard.
  output_remove
  sleep 2
  output_add hdmi
  record_start hdmi "$out/menu.raw"
  xdotool key Return  # the enter sound
  [ "$(next_level "$out/menu.raw" 6)" -ge 300 ] || fail "no sound after the output came back on the menu"
  record_stop
  wait_screen 20 full is_match_clock || fail "no timer screen"
  xdotool key space
  wait_screen 8 countdown is_countdown || fail "no start countdown after Space"
  wait_screen 15 running is_match_clock || fail "no clock after the countdown"
  # While the music plays: the clock goes on meanwhile, the music is back within 2 s.
  shot before-gap
  output_remove
  sleep 3
  shot in-gap
  [ "$(changed_pixels "$out/before-gap.png" "$out/in-gap.png" "$clock_band")" -gt 0 ] ||
    fail "the clock stopped while the output was gone"
  output_add hdmi
  expect_stream_back_within_2s
  record_start hdmi "$out/music.raw"
  [ "$(next_level "$out/music.raw" 10)" -ge 300 ] || fail "no music after the output came back"
  record_stop
  # In a paused match: the music is heard again when the match goes on.
  xdotool key space
  sleep 0.5
  output_remove
  sleep 2
  output_add hdmi
  record_start hdmi "$out/paused.raw"
  [ "$(next_level "$out/paused.raw" 5)" -le 30 ] || fail "sound while the match is paused"
  xdotool key space
  sleep 0.3
  [ "$(next_level "$out/paused.raw" 10)" -ge 300 ] || fail "no music when the paused match went on"
  record_stop
  kill -TERM "$program_pid"
  expect_clean_end 8
  # Each loss said once and each return once, or nothing where the server moved the
  # stream itself.
  local lost back
  lost=$(grep -c 'the audio device was lost' "$out/program.log" || true)
  back=$(grep -c 'the audio device is back' "$out/program.log" || true)
  [ "$lost" -eq "$back" ] && [ "$lost" -le 3 ] || fail "$lost lines of a lost output, $back of its return"
  log "$run: the output was lost $lost times by the program's count"
}

case_late() {
  output_remove  # the server has no output at all (PipeWire keeps its dummy one)
  start_program "$run_dir"
  sleep 1
  output_add hdmi
  record_start hdmi "$out/late.raw"
  xdotool key Return
  [ "$(next_level "$out/late.raw" 6)" -ge 300 ] || fail "no sound once an output was there"
  record_stop
  kill -TERM "$program_pid"
  expect_clean_end 8
}

# run_case SERVER DRIVER CASE [ARG]: one run, on a server of its own.
run_case() {
  trap 'stop_session; sound_server_stop' EXIT
  server=$1 driver_name=$2
  local case=$3 arg=${4:-}
  run="$server/$driver_name/$case${arg:+ $arg}"
  out="$out_root/$server-$driver_name-$case${arg:+-$arg}"
  mkdir -p "$out"
  sound_server_start "$server" "$out/server"
  output_add hdmi
  "case_$case" "$arg"
  log "$run: passed"
}

# SOUND_SERVERS, SOUND_DRIVERS and SOUND_CASES narrow the runs (for trying one by hand).
read -r -a servers <<<"${4:-${SOUND_SERVERS:-pulseaudio pipewire}}"
read -r -a drivers <<<"${5:-${SOUND_DRIVERS:-default pulseaudio pipewire}}"
cases=" ${6:-${SOUND_CASES:-endings cues outputs late}} "
declare -A passed tried
failed=0
attempt() {
  [[ $cases == *" $3 "* ]] || return 0
  local key="$1/$2/$3"
  tried[$key]=$((${tried[$key]:-0} + 1))
  if (run_case "$@"); then
    passed[$key]=$((${passed[$key]:-0} + 1))
  else
    failed=$((failed + 1))
  fi
}
for server in "${servers[@]}"; do
  for driver_name in "${drivers[@]}"; do
    for ending in credits menu-closed menu-sigterm music-closed music-sigterm; do
      attempt "$server" "$driver_name" endings "$ending"
    done
    # SDL's PipeWire driver has no server to play into on PulseAudio.
    [ "$server" = pulseaudio ] && [ "$driver_name" = pipewire ] && continue
    attempt "$server" "$driver_name" cues
    attempt "$server" "$driver_name" outputs
    attempt "$server" "$driver_name" late
  done
done
summary=""
for key in $(printf '%s\n' "${!tried[@]}" | sort); do
  summary+=" $key ${passed[$key]:-0}/${tried[$key]},"
done
log "passed runs:${summary%,}"
[ "$failed" -eq 0 ] || { echo "sound servers: FAILED: $failed run(s)" >&2; exit 1; }
