#!/usr/bin/env bash
# Every way the program is ended, several times each (they are races): the credits, the
# window closed, SIGTERM, SIGINT, the display lost, and SIGTERM while the display goes
# away (a desktop session that logs out). Each run starts the program on its own virtual
# display under a window manager and, except for the credits, ends it while the clock
# runs and the music plays. A run fails on a crash, an allocator's or a sanitizer's
# message, any X error, an unexpected exit code, or a program still running 8 s after its
# ending. Ends with the count of passed runs per ending.
# Arguments: the program, the data pack, a scratch folder and, to try only it, one
# ending (ctest runs one entry per ending, side by side). ENDINGS_REPEAT sets the runs
# per ending (3).
set -euo pipefail

out_root="${3:-/tmp}/desktop-endings${4:+-$4}"
rm -rf "$out_root"
mkdir -p "$out_root"
source "$(dirname "$0")/lib/run_copy.sh"
run_dir=$(make_run_copy "$1" "$2" "$out_root/run")
repeat=${ENDINGS_REPEAT:-3}

log() { echo "endings: [${SECONDS}s] $*"; }

source "$(dirname "$0")/lib/x_session.sh"
source "$(dirname "$0")/lib/screens.sh"

# A failure inside a run ends only that run (its subshell); the summary counts it.
fail() {
  echo "endings ($run): FAILED: $*" >&2
  [ -f "$out/program.log" ] && sed 's/^/  program: /' "$out/program.log" >&2
  if [ -n "${DISPLAY:-}" ] && [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    import -window root "$out/at-failure.png" 2>/dev/null || true
  fi
  exit 1
}

# The program's output without SDL's two lines about its disk audio driver.
own_output() {
  without_web_address "$1" | grep -v -e 'CRITICAL: You are using the SDL disk' -e 'CRITICAL:  Writing to file' || true
}

# What no ending may print: crashes, the allocator's and the sanitizers' reports, X errors
# (the display-lost line is the program's own).
bad_output() {
  grep -E -i 'X Error|XIO|fatal IO|malloc|corrupted|double free|segmentation|Aborted|AddressSanitizer|runtime error|terminate called|core dumped' "$1"
}

# run_ending ENDING N: one run in a subshell of its own.
run_ending() {
  local ending=$1
  trap end_session_on_exit EXIT
  run="$ending #$2"
  out="$out_root/$ending-$2"
  mkdir -p "$out"
  start_xvfb 640x480 "$out/xvfb.log" || fail "Xvfb did not start"
  start_window_manager "$out/openbox.log" || fail "the window manager did not start"
  # The pointer away from the menu's items, which follow it.
  xdotool mousemove 320 160
  cp "$run_dir/Settings.dat" "$out/Settings.dat"
  # Started from a script in the background, the program would inherit SIGINT ignored
  # (and SDL then leaves it so); from a terminal, Ctrl+C reaches it.
  (cd "$run_dir" && exec env --default-signal=INT SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/audio.raw" \
    ./quillmoor >"$out/program.log" 2>&1) &
  program_pid=$!
  # Full screen, which on this screen is the 640x480 picture itself.
  answer_question Return
  wait_screen 20 menu is_menu || fail "no menu"

  if [ "$ending" = credits ]; then
    xdotool key Up
    xdotool key Return
  else
    xdotool key Return
    wait_screen 20 full is_match_clock || fail "no timer screen"
    xdotool key space
    wait_screen 8 countdown is_countdown || fail "no start countdown after Space"
    wait_screen 15 running is_match_clock || fail "no clock after the countdown"
    local bytes
    bytes=$(stat -c %s "$out/audio.raw")
    sleep 0.5
    [ "$(stat -c %s "$out/audio.raw")" -gt "$bytes" ] || fail "no sound is being played"
  fi

  local expected=0
  case $ending in
    credits) ;;
    closed) xdotool key alt+F4 ;;
    sigterm) kill -TERM "$program_pid" ;;
    sigint) kill -INT "$program_pid" ;;
    display-lost)
      expected=1
      kill -TERM "$xvfb_pid" "$wm_pid"
      ;;
    sigterm-display-lost)
      # Whichever comes first: ended as told (0) or by the lost display (1).
      expected=any
      kill -TERM "$program_pid" "$wm_pid" "$xvfb_pid"
      ;;
  esac

  local limit=8
  [ "$ending" = credits ] && limit=20  # the credits show for about five seconds
  local end=$((SECONDS + limit))
  while kill -0 "$program_pid" 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 0.1; done
  if kill -0 "$program_pid" 2>/dev/null; then
    kill -KILL "$program_pid" 2>/dev/null || true
    fail "still running ${limit} s after the ending"
  fi
  local rc=0
  wait "$program_pid" || rc=$?
  program_pid=""
  ! bad_output "$out/program.log" >/dev/null || fail "the program printed: $(bad_output "$out/program.log" | head -n 3)"
  own_output "$out/program.log" >"$out/own-output.txt"
  local lost_line=0 lines
  grep -qx 'quillmoor: the display was lost' "$out/own-output.txt" && lost_line=1
  lines=$(wc -l <"$out/own-output.txt")
  case $expected in
    0)
      [ "$rc" -eq 0 ] || fail "exit code $rc, expected 0"
      [ "$lines" -eq 0 ] || fail "unexpected output"
      ;;
    1)
      [ "$rc" -eq 1 ] || fail "exit code $rc, expected 1"
      [ "$lost_line" -eq 1 ] && [ "$lines" -eq 1 ] ||
        fail "not exactly the one line about the lost display"
      ;;
    any)
      if [ "$rc" -eq 1 ]; then
        [ "$lost_line" -eq 1 ] && [ "$lines" -eq 1 ] ||
          fail "exit code 1 without exactly the one line about the lost display"
      else
        [ "$rc" -eq 0 ] || fail "exit code $rc, expected 0 or 1"
        [ "$lines" -eq 0 ] || fail "unexpected output"
      fi
      ;;
  esac
  log "$run: passed (exit $rc)"
  stop_session
}

endings=(credits closed sigterm sigint display-lost sigterm-display-lost)
if [ -n "${4:-}" ]; then
  [[ " ${endings[*]} " == *" $4 "* ]] || { echo "endings: no ending '$4'" >&2; exit 2; }
  endings=("$4")
fi
declare -A passed
failed=0
for ending in "${endings[@]}"; do
  passed[$ending]=0
  for ((n = 1; n <= repeat; n++)); do
    if (run_ending "$ending" "$n"); then
      passed[$ending]=$((passed[$ending] + 1))
    else
      failed=$((failed + 1))
    fi
  done
done
summary=""
for ending in "${endings[@]}"; do summary+=" $ending ${passed[$ending]}/$repeat,"; done
log "passed runs:${summary%,}"
[ "$failed" -eq 0 ] || { echo "endings: FAILED: $failed run(s)" >&2; exit 1; }
