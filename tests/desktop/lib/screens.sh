# Shared by the desktop tests that drive the program's 640x480 window: screenshots, clicks
# and checks of what the screens look like. Source it after x_session.sh; screenshots go
# to "$out/NAME.png" ($out is the caller's), and a failure calls the caller's `fail`.

# Top-level windows named "Quillmoor": the start-up question, then the main window
# (the one as large as the screen).
# awk reads the whole list: a reader that stops early would end xwininfo with SIGPIPE.
# The root's window tree; whatever it could list when a window goes away while it asks
# (xwininfo then fails with BadWindow, which must not end a script run with errexit).
window_tree() { xwininfo -root -tree 2>/dev/null || true; }
question_window() {
  window_tree |
    awk '!found && index($0, "\"Quillmoor\"") && !index($0, "640x480+") { print $1; found = 1 }'
}
main_window() {
  window_tree |
    awk '!found && index($0, "\"Quillmoor\"") && index($0, "640x480+") { print $1; found = 1 }'
}
# Answers the start-up question with KEY until the main window shows: on a busy machine
# a key sent before the box is ready for it is lost.
answer_question() {  # answer_question KEY
  # The menu that follows highlights the item under the pointer: rest it on the title,
  # whatever an earlier run left it on.
  xdotool mousemove 320 160 2>/dev/null || true
  wait_for 30 question_window >/dev/null || fail "no start-up question"
  local box end=$((SECONDS + 30))
  while [ -z "$(main_window)" ]; do
    [ $SECONDS -lt $end ] || fail "no main window"
    box=$(question_window)
    [ -n "$box" ] && { xdotool key --window "$box" "$1" 2>/dev/null || true; }
    sleep 1
  done
}

# The program ($program_pid, the caller's) ends by itself within SECONDS with exit code 0.
wait_exit() {  # wait_exit SECONDS [WHAT: the failure's words]
  local end=$((SECONDS + $1)) rc
  while kill -0 "$program_pid" 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 0.2; done
  kill -0 "$program_pid" 2>/dev/null && fail "${2:-the program did not end}"
  set +e
  wait "$program_pid"
  rc=$?
  set -e
  program_pid=""
  [ "$rc" -eq 0 ] || fail "exit code $rc"
}

# Screenshot checks. The window fills the 640x480 screen, so picture and screen
# coordinates are the same.
shot() { import -window root "$out/$1.png"; }
# Maximum over all channels of a rectangle WxH+X+Y (0-255).
maxval() { convert "$1" -crop "$2" +repage -format "%[fx:int(255*maxima)]" info:; }
# Mean of one channel (r, g or b) over a rectangle (0-255).
mean() { convert "$1" -crop "$2" +repage -format "%[fx:int(255*mean.$3)+0]" info:; }
# Number of pixels of a rectangle within a few levels of the colour "R,G,B".
count_colour() {
  convert "$1" -crop "$2" +repage -alpha off -fuzz 2% -fill black +opaque "rgb($3)" \
    -fill white -opaque "rgb($3)" -format "%[fx:int(mean*w*h+0.5)]" info:
}
# Whether the mean colour of a rectangle is within TOL of "R,G,B".
colour_is() {  # colour_is FILE RECT R,G,B TOL
  local r g b want_r want_g want_b
  read -r r g b < <(convert "$1" -crop "$2" +repage \
    -format "%[fx:int(255*mean.r)] %[fx:int(255*mean.g)] %[fx:int(255*mean.b)]\n" info:)
  IFS=, read -r want_r want_g want_b <<<"$3"
  local d
  for d in $((r - want_r)) $((g - want_g)) $((b - want_b)); do
    [ "${d#-}" -le "$4" ] || return 1
  done
}
# Number of pixels that differ in a rectangle of two screenshots.
changed_pixels() {
  local a b
  a=$(mktemp --suffix=.png)
  b=$(mktemp --suffix=.png)
  convert "$1" -crop "$3" +repage "$a"
  convert "$2" -crop "$3" +repage "$b"
  compare -metric AE "$a" "$b" null: 2>&1 || true
  rm -f "$a" "$b"
}
# Takes screenshots named NAME until CHECK NAME succeeds, for at most SECONDS.
wait_screen() {  # wait_screen SECONDS NAME CHECK
  local end=$((SECONDS + $1))
  while :; do
    shot "$2"
    "$3" "$out/$2.png" && return 0
    [ $SECONDS -lt $end ] || return 1
    sleep 0.3
  done
}

click() {  # click X Y: press and release the left button there
  xdotool mousemove "$1" "$2"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.15
  xdotool mouseup 1
}

# --- What the screens look like ---------------------------------------------------

# Menu: the white title around y 150-185 and the dark red box of the highlighted item.
is_menu() {
  [ "$(maxval "$1" 200x40+220+148)" -ge 240 ] || return 1
  local r g
  r=$(mean "$1" 3x3+276+236 r)
  g=$(mean "$1" 3x3+276+236 g)
  [ "$r" -gt $((g + 15)) ]
}
# The in-game dialog: the 480x200 panel at (80,120), its caption bar (0,44,120) above
# the caption text, and a white label on a dark button box.
is_dialog() {  # is_dialog FILE BUTTON-RECT LABEL-RECT
  colour_is "$1" 40x3+100+126 0,44,120 6 || return 1
  colour_is "$1" "4x4+$2" 42,42,42 6 || colour_is "$1" "4x4+$2" 0,52,127 6 || return 1
  [ "$(maxval "$1" "$3")" -ge 240 ]
}
is_notice() { is_dialog "$1" "272+232" 60x30+290+250; }
is_top_question() { is_dialog "$1" "112+232" 60x30+175+250; }
# The timer screen with the clock shown: the left area red (red on the left is the
# default), white clock segments, and no cross-hair of the countdown.
is_match_clock() {
  colour_is "$1" 3x20+2+330 255,51,0 8 || return 1
  [ "$(count_colour "$1" 500x150+80+90 255,255,255)" -ge 500 ] || return 1
  ! colour_is "$1" 1x10+320+2 225,225,255 10
}
# The start countdown: black ground, the cross-hair and part of the yellow sector.
is_countdown() {
  colour_is "$1" 20x20+60+60 0,0,0 4 || return 1
  colour_is "$1" 1x10+320+2 225,225,255 10 || return 1
  [ "$(count_colour "$1" 440x440+100+20 220,220,0)" -ge 50 ]
}
# Team 1's banner "Team1のV" in the left colour where the clock was, and no clock below.
is_banner1() {
  [ "$(count_colour "$1" 560x60+40+115 255,51,0)" -ge 200 ] || return 1
  [ "$(maxval "$1" 500x60+70+185)" -le 60 ]
}

# The clock's band (40,50)-(600,280), which the glow covers.
clock_band=560x230+40+50

# The line the program prints at every start: where its audience display is.
web_address_line='^quillmoor: audience display at http://127\.0\.0\.1:[0-9]+/$'
# What the program printed besides that line.
without_web_address() { grep -v -E "$web_address_line" "$1" || true; }
