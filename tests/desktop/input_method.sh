#!/usr/bin/env bash
# The program with a real input-method framework: IBus on a D-Bus session, under a window
# manager (the window needs the focus), with our scripted engine (ime/kana_engine.py)
# behaving like a Japanese input method left in kana mode, which takes Space and every
# letter. The program runs with SDL_IM_MODULE=ibus, in a window.
#   - On the timer screen, outside any field, Space starts the countdown and R resets:
#     the engine sees none of the program's keys.
#   - Team 1's name: the input method is told the field's place; "sakura" shows its
#     composition underlined in the field, Space converts it to "桜" (thick underline),
#     Enter commits it without ending the edit, a new composition cancelled with Esc
#     leaves nothing, and Enter then ends the edit: the name grew by one character.
#   - A composition pending in team 1's field when team 2's area is pressed is dropped:
#     the daemon's commit on reset lands nowhere.
#   - After every edit Space and R act again at once.
# Arguments: the program, the data pack and a scratch folder.
set -euo pipefail

out_root="${3:-/tmp}/desktop-input-method"
rm -rf "$out_root"
mkdir -p "$out_root"
out="$out_root"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib/run_copy.sh"
run_dir=$(make_run_copy "$1" "$2" "$out/run")

log() { echo "input_method: [${SECONDS}s] $*"; }

source "$here/lib/x_session.sh"
source "$here/lib/screens.sh"

# The session's own processes besides the program, the window manager and Xvfb.
engine_pid="" ibus_pid="" dbus_pid=""
stop_all() {
  local status=$? pid i
  [ -n "$engine_pid" ] && kill "$engine_pid" 2>/dev/null || true
  # ibus-daemon ends the XIM server it started; what is left of its process group
  # (setsid made it the group's leader) goes after it.
  if [ -n "$ibus_pid" ]; then
    kill "$ibus_pid" 2>/dev/null || true
    for i in 1 2 3 4 5 6 7 8 9 10; do
      kill -0 "$ibus_pid" 2>/dev/null || break
      sleep 0.2
    done
    kill -KILL -- "-$ibus_pid" 2>/dev/null || true
  fi
  [ -n "$dbus_pid" ] && kill "$dbus_pid" 2>/dev/null || true
  engine_pid="" ibus_pid="" dbus_pid=""
  # A program that does not end cleanly fails a run that had passed.
  stop_session || [ $status -ne 0 ] || status=1
  exit $status
}
trap stop_all EXIT
# Stopped from outside (a test timeout): still clean up.
trap 'exit 143' TERM INT

step="start"
fail() {
  echo "input_method ($step): FAILED: $*" >&2
  local f
  for f in engine.log program.log ibus.log engine.out; do
    [ -s "$out/$f" ] && sed "s/^/  $f: /" "$out/$f" >&2
  done
  if [ -n "${DISPLAY:-}" ]; then
    import -window root "$out/at-failure.png" 2>/dev/null || true
    echo "  screen at the failure: $out/at-failure.png" >&2
  fi
  exit 1
}

for tool in ibus-daemon dbus-launch /usr/bin/python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh)"
done
/usr/bin/python3 -c 'import gi; gi.require_version("IBus", "1.0")' 2>/dev/null ||
  fail "python3-gi or gir1.2-ibus-1.0 is missing (scripts/install-deps.sh)"

# --- The session: display, window manager, bus, daemon, engine ---------------------

# Larger than the window, so that its frame fits.
start_xvfb 800x600 "$out/xvfb.log" || fail "Xvfb did not start"
start_window_manager "$out/openbox.log" || fail "the window manager did not start"

eval "$(dbus-launch --sh-syntax)"
dbus_pid=$DBUS_SESSION_BUS_PID
# IBus's files (the daemon's address) in the scratch folder, no settings daemon.
export XDG_CONFIG_HOME="$out/config" XDG_CACHE_HOME="$out/cache" GSETTINGS_BACKEND=memory
setsid ibus-daemon --xim --panel=disable --emoji-extension=disable --config=disable \
  >"$out/ibus.log" 2>&1 &
ibus_pid=$!
daemon_up() { ls "$XDG_CONFIG_HOME"/ibus/bus/ 2>/dev/null; }
wait_for 20 daemon_up >/dev/null || fail "ibus-daemon did not start"
/usr/bin/python3 "$here/ime/kana_engine.py" "$out/engine.log" >"$out/engine.out" 2>&1 &
engine_pid=$!
touch "$out/engine.log"
log "display $DISPLAY, ibus-daemon and the engine started"

# The engine's log: lines seen so far, and waiting for one.
engine_lines() { wc -l <"$out/engine.log"; }
engine_since() { tail -n "+$(($1 + 1))" "$out/engine.log"; }
engine_said() {  # engine_said SECONDS SINCE PATTERN: a line matching PATTERN after line SINCE
  local since=$2 pattern=$3
  seen_line() { engine_since "$since" | grep -m1 -E "$pattern"; }
  wait_for "$1" seen_line
}
# The program's keys never reach the engine: no key after line SINCE.
no_keys_since() {  # no_keys_since SINCE WHAT
  local keys
  keys=$(engine_since "$1" | grep '^key ' | tr '\n' ' ' || true)
  [ -z "$keys" ] || fail "$2: the input method took the program's keys: $keys"
}

# --- The program ------------------------------------------------------------------

(cd "$run_dir" && exec env SDL_IM_MODULE=ibus SDL_AUDIODRIVER=dummy ./quillmoor \
  >"$out/program.log" 2>&1) &
program_pid=$!
answer_question Escape  # a window
win=$(main_window)
[ -n "$win" ] || fail "no main window"
# Screenshots and clicks in the window's own coordinates.
shot() { import -window "$win" "$out/$1.png"; }
wclick() {
  xdotool mousemove --window "$win" "$1" "$2"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.15
  xdotool mouseup 1
}
rest() { xdotool mousemove --window "$win" 320 160; }
xdotool windowactivate --sync "$win" 2>/dev/null || true
rest
read -r win_x win_y < <(xwininfo -id "$win" |
  awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x, y }')
wait_screen 20 menu is_menu || fail "no menu"
# The engine becomes the global one once the program's window has the focus.
engine_said 20 0 '^ready' >/dev/null || fail "the engine never became active (no focused window?)"
log "window at $win_x,$win_y; the engine is active"

# --- Outside any field: Space and R reach the program --------------------------------

step=keys
xdotool key Return
wait_screen 20 full is_match_clock || fail "no timer screen"
mark=$(engine_lines)
xdotool key space
wait_screen 6 countdown is_countdown || fail "Space did not start the countdown"
wait_screen 15 running is_match_clock || fail "no clock after the countdown"
xdotool key r
sleep 0.8
shot reset
[ "$(changed_pixels "$out/full.png" "$out/reset.png" "$clock_band")" -eq 0 ] ||
  fail "R did not reset the clock"
no_keys_since "$mark" "on the timer screen"
log "$step: Space started the countdown and R reset, the input method saw neither"

# --- Typing team 1's name -------------------------------------------------------------

step=name
name1_box=298x28+11+290
name2_box=298x28+331+290
mark=$(engine_lines)
wclick 100 300
rest
# Told where the field is: on its line, inside team 1's box, as tall as the font.
at_field() {
  engine_since "$mark" | awk -v x0="$((win_x + 11))" -v x1="$((win_x + 308))" \
    -v y="$((win_y + 294))" '$1 == "cursor" && $2 >= x0 && $2 <= x1 && $3 == y && $5 == 20'
}
wait_for 10 at_field >/dev/null ||
  fail "the input method was not told the field's place (window at $win_x,$win_y)"
shot editing
xdotool key s a k u r a
engine_said 10 "$mark" '^preedit さくら$' >/dev/null || fail "the engine composed no さくら"
# The composition is drawn, underlined, at the end of "Team1" (on the row y = 313).
underlined() {  # underlined FILE ROWS: white pixels on the rows under the text
  count_colour "$1" "140x$2+170+$((314 - $2))" 255,255,255
}
composing() { [ "$(underlined "$1" 1)" -ge 40 ]; }
wait_screen 5 composing composing || fail "the composition is not shown underlined in the field"
[ "$(changed_pixels "$out/editing.png" "$out/composing.png" "$name1_box")" -gt 100 ] ||
  fail "the composed text is not shown in the field"
xdotool key space
engine_said 10 "$mark" '^preedit 桜$' >/dev/null || fail "the engine did not convert to 桜"
converted() { [ "$(underlined "$1" 2)" -ge 24 ] && [ "$(underlined "$1" 1)" -lt 40 ]; }
wait_screen 5 converted converted || fail "the conversion is not shown with a thick underline"
# Enter commits: the edit goes on (the next letters still go to the engine).
xdotool key Return
engine_said 10 "$mark" '^commit 桜$' >/dev/null || fail "the engine did not commit 桜"
sleep 0.5
after_commit=$(engine_lines)
xdotool key k a
engine_said 10 "$after_commit" '^preedit か$' >/dev/null ||
  fail "the edit ended with the Enter that committed"
xdotool key Escape
engine_said 10 "$after_commit" '^preedit $' >/dev/null || fail "Esc did not cancel the composition"
sleep 0.5
shot cancelled
# Esc cancelled the composition only: the field is still edited, and its Enter ends it.
[ "$(underlined "$out/cancelled.png" 1)" -lt 10 ] || fail "the cancelled composition is still shown"
xdotool key Return
engine_said 10 "$after_commit" '^reset$' >/dev/null || fail "the edit did not end with Enter"
sleep 0.5
shot named
grown=$(($(count_colour "$out/named.png" "$name1_box" 255,255,255) - \
  $(count_colour "$out/full.png" "$name1_box" 255,255,255)))
[ "$grown" -ge 30 ] || fail "team 1's name did not take 桜 ($grown more white pixels)"
log "$step: composed, converted and committed in the field; name grew by $grown pixels"

step=keys-after-name
mark=$(engine_lines)
xdotool key space
wait_screen 6 countdown2 is_countdown || fail "Space did not start the countdown after the name"
wait_screen 15 running2 is_match_clock || fail "no clock after the countdown"
xdotool key r
sleep 0.8
shot reset2
[ "$(changed_pixels "$out/full.png" "$out/reset2.png" "$clock_band")" -eq 0 ] ||
  fail "R did not reset the clock after the name"
no_keys_since "$mark" "after the name was typed"
log "$step: Space and R act right after the edit"

# --- A composition left pending when another field is chosen -------------------------

step=switch
mark=$(engine_lines)
wclick 100 300
rest
sleep 0.5
xdotool key s a
engine_said 10 "$mark" '^preedit さ$' >/dev/null ||
  fail "the engine composed no さ: team 1's field was not edited again"
wclick 400 300
rest
engine_said 10 "$mark" '^reset$' >/dev/null || fail "choosing team 2 did not end the composition"
sleep 0.8
xdotool key Return
sleep 0.8
shot switched
[ "$(changed_pixels "$out/full.png" "$out/switched.png" "$name2_box")" -eq 0 ] ||
  fail "team 2's name changed: the composition of team 1 landed in it"
[ "$(changed_pixels "$out/named.png" "$out/switched.png" "$name1_box")" -eq 0 ] ||
  fail "team 1's name changed"
mark=$(engine_lines)
xdotool key space
wait_screen 6 countdown3 is_countdown || fail "Space did not start the countdown after leaving"
no_keys_since "$mark" "after team 2's field was left"
log "$step: the pending composition was dropped; Space acts"

step=end
wait_screen 15 running3 is_match_clock || fail "no clock after the countdown"
xdotool key alt+F4
wait_exit 20
log "passed"
