# Shared by the desktop tests and the measuring scripts that run the real program on a
# virtual X display. Source it; it defines:
#   program_pid, wm_pid, xvfb_pid  the processes to end on exit (set them when starting)
#   stop_session                   ends them, the program first and the display last;
#                                  returns 1 when the program did not end cleanly
#   end_session_on_exit            the EXIT trap (installed here; subshells that start
#                                  a session of their own install it again)
#   start_xvfb WxH LOG             starts Xvfb on a free display and exports DISPLAY
#   start_window_manager LOG       starts openbox there and waits until it runs; sets
#                                  wm_pid
#   wait_for SECONDS COMMAND...    retries every $wait_for_poll s until COMMAND prints
#   fail_showing_screen WHO WHAT   says WHO failed with WHAT, the program's output
#                                  ($out/program.log) and where the screen and its
#                                  windows at the failure were kept; ends the script
#   answer_window_mode             answers the start-up question with Esc (a window)
#                                  until the 640x480 main window shows

program_pid=""
wm_pid=""
xvfb_pid=""
wait_for_poll=0.2

# Ends PID with SIGTERM, and with SIGKILL if it is still there after SECONDS; sets
# ended_rc to its exit status (127 when it is not this shell's child, or was waited for
# already) or to "killed".
ended_rc=""
end_process() {  # end_process PID SECONDS
  local pid=$1 end=$((SECONDS + $2))
  kill -TERM "$pid" 2>/dev/null || true
  while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    ended_rc=killed
    return 0
  fi
  ended_rc=0
  wait "$pid" 2>/dev/null || ended_rc=$?
}

# Ends what the test started: the program first, then the window manager, the display
# last, so that the program never sees its display vanish in a clean-up (the endings
# test does that on purpose). The program must end on SIGTERM within 5 s with exit code
# 0: otherwise (a crash in a test's clean-up included) this says so and returns 1.
stop_session() {
  local status=0 rc pid
  if [ -n "$program_pid" ]; then
    end_process "$program_pid" 5
    rc=$ended_rc
    if [ "$rc" = killed ]; then
      echo "desktop clean-up: the program did not end within 5 s of SIGTERM (killed)" >&2
      status=1
    elif [ "$rc" -ne 0 ] && [ "$rc" -ne 127 ]; then
      # 127: it had already ended and been waited for elsewhere.
      echo "desktop clean-up: the program ended with exit code $rc on SIGTERM" >&2
      status=1
    fi
  fi
  for pid in "$wm_pid" "$xvfb_pid"; do
    if [ -n "$pid" ]; then end_process "$pid" 5; fi
  done
  program_pid="" wm_pid="" xvfb_pid=""
  return $status
}
# As the EXIT trap: a failing clean-up fails a test that had passed.
end_session_on_exit() {
  local status=$?
  stop_session || [ $status -ne 0 ] || status=1
  exit $status
}
trap end_session_on_exit EXIT

fail_showing_screen() {  # fail_showing_screen WHO WHAT...
  local who=$1
  shift
  echo "$who: FAILED: $*" >&2
  [ -f "$out/program.log" ] && sed 's/^/  program: /' "$out/program.log" >&2
  if [ -n "${DISPLAY:-}" ]; then
    import -window root "$out/at-failure.png" 2>/dev/null || true
    xwininfo -root -tree >"$out/at-failure-windows.txt" 2>&1 || true
    echo "  screen and windows at the failure: $out/at-failure.png, $out/at-failure-windows.txt" >&2
  fi
  exit 1
}

# Xvfb picks the display number itself (-displayfd), so parallel sessions never clash.
start_xvfb() {
  local geometry=$1 log=$2 fdpipe display_number
  exec {fdpipe}<> <(:)
  Xvfb -displayfd "$fdpipe" -screen 0 "${geometry}x24" -nolisten tcp >"$log" 2>&1 &
  xvfb_pid=$!
  read -r -t 20 display_number <&"$fdpipe" || return 1
  exec {fdpipe}>&-
  export DISPLAY=":$display_number"
  # A client started at once (a window manager that does not retry) must find it.
  wait_for 20 xdpyinfo >/dev/null || {
    echo "Xvfb on $DISPLAY does not answer" >>"$log"
    return 1
  }
}

wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -o 'window id.*'; }
# Now and then, with many displays starting side by side, openbox fails to open a
# display that answers other clients ("Failed to open the display", at once): it is
# started again then, and says so.
start_window_manager() {  # start_window_manager LOG
  local log=$1 attempt end
  for attempt in 1 2 3; do
    openbox >"$log" 2>&1 &
    wm_pid=$!
    end=$((SECONDS + 20))
    while kill -0 "$wm_pid" 2>/dev/null; do
      [ -z "$(wm_ready 2>/dev/null)" ] || return 0
      [ $SECONDS -lt $end ] || return 1
      sleep "$wait_for_poll"
    done
    wait "$wm_pid" 2>/dev/null || true
    wm_pid=""
    echo "openbox ended as it started on $DISPLAY ($(tr '\n' ' ' <"$log")); started again" >&2
  done
  return 1
}

wait_for() {
  local limit=$1
  shift
  local end=$((SECONDS + limit)) found
  while [ $SECONDS -lt $end ]; do
    found=$("$@" 2>/dev/null || true)
    if [ -n "$found" ]; then
      echo "$found"
      return 0
    fi
    sleep "$wait_for_poll"
  done
  return 1
}

# A key sent before the box is ready is lost, hence the retries.
answer_window_mode() {
  local end=$((SECONDS + 40)) box
  while [ $SECONDS -lt $end ]; do
    # awk reads the whole list: a reader that stops early would end xwininfo with SIGPIPE.
    if xwininfo -root -tree | grep '"Quillmoor".*640x480+' >/dev/null; then return 0; fi
    box=$(xwininfo -root -tree |
      awk '!found && index($0, "\"Quillmoor\"") && !index($0, "640x480+") { print $1; found = 1 }')
    if [ -n "$box" ]; then xdotool key --window "$box" Escape 2>/dev/null || true; fi
    sleep 1
  done
  echo "no main window" >&2
  return 1
}
