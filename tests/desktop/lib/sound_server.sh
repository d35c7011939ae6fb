# Shared by the desktop tests that play into a real sound server from Debian's packages,
# as an operator's machine has one. Source it; it defines:
#   sound_server_start KIND DIR   starts KIND (pulseaudio or pipewire) with everything in
#                                 DIR, with no output, and exports PULSE_SERVER and
#                                 XDG_RUNTIME_DIR (and PipeWire's D-Bus session)
#   sound_server_stop             ends what sound_server_start started
#   output_add NAME               adds a null output named NAME (it becomes the
#                                 default); sets output_module
#   output_remove                 removes the output output_add made last
#   record_start NAME FILE        records what reaches output NAME (its monitor) into
#                                 FILE (raw 16-bit stereo at 44.1 kHz); sets record_pid
#   record_stop                   ends the recording
#   program_streams               the number of playback streams the program has there
#   streams_into NAME [APP]       the playback streams into output NAME, one index a
#                                 line: APP's (its application name), or any but the
#                                 test's own
# A failure calls the caller's `fail`.

sound_server_pids=()
sound_server_dir=""
sound_server_runtime=""
output_module=""
record_pid=""
keep_running_pid=""

sound_server_start() {  # sound_server_start KIND DIR
  local kind=$1 dir=$2
  sound_server_dir=$dir
  mkdir -p "$dir"
  chmod 700 "$dir"
  dir=$(cd "$dir" && pwd)
  # The server's own runtime folder, so that nothing reaches a desktop session's; short,
  # as its sockets' paths must be (108 bytes).
  XDG_RUNTIME_DIR=$(mktemp -d /tmp/quillmoor-sound.XXXXXX)
  export XDG_RUNTIME_DIR
  sound_server_runtime=$XDG_RUNTIME_DIR
  case $kind in
    pulseaudio)
      # -n: no default configuration, so no fallback output (module-always-sink) and no
      # card: the outputs are the test's own.
      HOME=$dir pulseaudio -n --daemonize=no --exit-idle-time=-1 \
        --disallow-exit --use-pid-file=no --log-target=stderr \
        -L "module-native-protocol-unix socket=$XDG_RUNTIME_DIR/native auth-anonymous=1" \
        >"$dir/pulseaudio.log" 2>&1 &
      sound_server_pids+=($!)
      export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/native"
      ;;
    pipewire)
      local address
      # WirePlumber keeps what it restores (default outputs, streams' volumes) under
      # XDG_STATE_HOME: each server its own, so that servers side by side never share it.
      export XDG_STATE_HOME="$dir/state" XDG_CONFIG_HOME="$dir/config"
      address=$(dbus-daemon --session --fork --print-address=1 --print-pid=3 3>"$dir/dbus.pid") ||
        fail "no D-Bus session for PipeWire"
      sound_server_pids+=("$(cat "$dir/dbus.pid")")
      export DBUS_SESSION_BUS_ADDRESS=$address
      pipewire >"$dir/pipewire.log" 2>&1 &
      sound_server_pids+=($!)
      wait_for 10 find "$XDG_RUNTIME_DIR" -maxdepth 1 -name pipewire-0 -type s >/dev/null ||
        fail "PipeWire did not start"
      wireplumber >"$dir/wireplumber.log" 2>&1 &
      sound_server_pids+=($!)
      pipewire-pulse >"$dir/pipewire-pulse.log" 2>&1 &
      sound_server_pids+=($!)
      export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
      ;;
    *) fail "unknown sound server $kind" ;;
  esac
  wait_for 15 pactl info >/dev/null || fail "the $kind server does not answer"
}

sound_server_stop() {
  record_stop
  local pid
  for pid in "${sound_server_pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${sound_server_pids[@]}"; do
    local end=$((SECONDS + 5))
    while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  sound_server_pids=()
  [ -z "$sound_server_runtime" ] || rm -rf "$sound_server_runtime"
  sound_server_runtime=""
}

output_add() {  # output_add NAME
  output_module=$(pactl load-module module-null-sink sink_name="$1" \
    rate=44100 channels=2 sink_properties=device.description="$1") ||
    fail "the output $1 could not be added"
  pactl set-default-sink "$1" || true
  wait_for 10 sh -c "pactl list short sinks | grep -w '$1'" >/dev/null ||
    fail "the output $1 did not appear"
}

output_remove() {
  [ -n "$output_module" ] || return 0
  pactl unload-module "$output_module" || fail "the output could not be removed"
  output_module=""
}

record_start() {  # record_start NAME FILE
  # With no stream asking for a short latency, a null output of PulseAudio's mixes up to
  # two seconds ahead and passes that to its monitor at once; a card's output plays on
  # its own clock. A silent stream with a short latency keeps it near the time.
  pacat --playback --device="$1" --raw --format=s16le --rate=44100 --channels=2 \
    --latency-msec=20 --client-name=keep-running </dev/zero >/dev/null 2>&1 &
  keep_running_pid=$!
  parecord --device="$1.monitor" --raw --format=s16le --rate=44100 --channels=2 \
    --latency-msec=10 "$2" 2>"$2.log" &
  record_pid=$!
  # The first samples come a second or two after the recording starts.
  wait_for 15 find "$2" -size +0 >/dev/null || fail "the recording of $1 did not start"
}

record_stop() {
  if [ -n "$keep_running_pid" ]; then
    kill -TERM "$keep_running_pid" 2>/dev/null || true
    wait "$keep_running_pid" 2>/dev/null || true
    keep_running_pid=""
  fi
  [ -n "$record_pid" ] || return 0
  kill -TERM "$record_pid" 2>/dev/null || true
  wait "$record_pid" 2>/dev/null || true
  record_pid=""
}

program_streams() {
  pactl list sink-inputs | grep -c 'application.name = "Quillmoor"' || true
}

streams_into() {  # streams_into NAME [APP]
  local sink
  sink=$(pactl list short sinks | awk -v n="$1" '$2 == n { print $1 }')
  [ -n "$sink" ] || return 0
  pactl list sink-inputs | awk -v sink="$sink" -v app="${2:-}" '
    function done_one() { if (on && (app == "" ? name != "keep-running" : name == app)) print input }
    /^Sink Input #/ { done_one(); input = substr($3, 2); on = 0; name = "" }
    /^[ \t]*Sink: / { on = ($2 == sink) }
    /^[ \t]*application.name = / { name = $0; sub(/^[^"]*"/, "", name); sub(/"$/, "", name) }
    END { done_one() }'
}
