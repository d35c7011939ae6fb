# Shared by the desktop tests and the measuring scripts that run the real program on a
# virtual X display. Source it; it defines:
#   program_pid, wm_pid, xvfb_pid  the processes to end on exit (set them when starting)
#   stop_session                   ends them (installed as the EXIT trap)
#   start_xvfb WxH LOG             starts Xvfb on a free display and exports DISPLAY
#   wait_for SECONDS COMMAND...    retries every $wait_for_poll s until COMMAND prints
#   answer_window_mode             answers the start-up question with Esc (a window)
#                                  until the 640x480 main window shows

program_pid=""
wm_pid=""
xvfb_pid=""
wait_for_poll=0.2

stop_session() {
  local pid
  for pid in "$program_pid" "$wm_pid" "$xvfb_pid"; do
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  done
  program_pid="" wm_pid="" xvfb_pid=""
}
trap stop_session EXIT

# Xvfb picks the display number itself (-displayfd), so parallel sessions never clash.
start_xvfb() {
  local geometry=$1 log=$2 fdpipe display_number
  exec {fdpipe}<> <(:)
  Xvfb -displayfd "$fdpipe" -screen 0 "${geometry}x24" -nolisten tcp >"$log" 2>&1 &
  xvfb_pid=$!
  read -r -t 20 display_number <&"$fdpipe" || return 1
  exec {fdpipe}>&-
  export DISPLAY=":$display_number"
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
