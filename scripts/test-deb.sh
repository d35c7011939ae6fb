#!/usr/bin/env bash
# The Debian package as a user meets it. Builds it (scripts/build-deb.sh) twice and
# compares the two byte for byte, checks it with lintian (no errors),
# desktop-file-validate and man (no warnings), checks that it holds the copyright file
# and the third-party notice and names VERSION's version, installs it with
# apt-get, and runs the installed `quillmoor` under Xvfb as a throwaway user whose home
# folder is empty and has a space in its path, started from folders other than its
# working folder:
#   first start: the start-up question, the menu's pixels, the timer screen with the
#     music reaching SDL's disk audio output, the settings screen where the red side is
#     switched and SAVE writes ~/.local/share/quillmoor/Settings.dat; the credits end
#     the program with exit code 0; without a display the launcher passes on -1 (255);
#   second start, after an upgrade to a package whose pack lost a file and gained one:
#     the saved Settings.dat and the user's own music and image are kept, the links
#     follow the pack (the lost file's link removed, the new file linked);
#   purge: every file the package installed is gone, the user's folder is unchanged,
#     and nothing under /usr was written by the program.
# Leaves the machine as it was: the package purged, the user and its files removed.
# A quillmoor package installed before the test stops it at once: the test would
# replace and purge that one.
# Run as root on Debian 12 or 13 (a CI machine, a container or a chroot).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

log() { echo "test-deb: [${SECONDS}s] $*"; }
[ "$(id -u)" -eq 0 ] || { echo "test-deb: run as root: it installs, purges and makes a user" >&2; exit 1; }

status=$(dpkg-query -W -f='${db:Status-Abbrev}' quillmoor 2>/dev/null || true)
if [ -n "$status" ] && [ "${status:0:2}" != "un" ]; then
  echo "test-deb: a quillmoor package is on this machine already (status '$status');" \
    "the test would replace and purge it. Remove it first: apt-get purge quillmoor" >&2
  exit 1
fi

# The checkers, and the desktop tools (Xvfb, xdotool, ImageMagick) via install-deps.
tools=(lintian desktop-file-utils man-db)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

bash scripts/build-deb.sh
version=$(head -n1 VERSION)
deb="$repo/dist/quillmoor_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb"

out="$repo/build-deb/test-deb"
rm -rf "$out"
mkdir -p "$out"
# Built again (the program linked again, the package's tree made afresh): the same bytes.
cp "$deb" "$out/first.deb"
bash scripts/build-deb.sh >"$out/second-build.log" 2>&1 ||
  { cat "$out/second-build.log" >&2; echo "test-deb: the second build failed" >&2; exit 1; }
cmp "$out/first.deb" "$deb" || {
  echo "test-deb: two builds of the same tree differ" >&2
  exit 1
}
echo "test-deb: [${SECONDS}s] built twice, the same bytes: $(sha256sum <"$deb" | cut -c1-16)"
step=checks
fail() {
  echo "test-deb ($step): FAILED: $*" >&2
  [ -f "$out/program.log" ] && sed 's/^/  program: /' "$out/program.log" >&2
  if [ -n "${DISPLAY:-}" ]; then
    import -window root "$out/at-failure.png" 2>/dev/null || true
    echo "  screen at the failure: $out/at-failure.png" >&2
  fi
  exit 1
}

# --- Static checks ------------------------------------------------------------------

lintian --tag-display-limit 0 "$deb" >"$out/lintian.txt" 2>&1 || true
sed 's/^/  lintian: /' "$out/lintian.txt"
! grep -q '^E:' "$out/lintian.txt" || fail "lintian reports errors"
dpkg-deb -x "$deb" "$out/contents"
desktop-file-validate "$out/contents/usr/share/applications/quillmoor.desktop" ||
  fail "the desktop file does not validate"
for locale in C C.UTF-8; do
  LC_ALL=$locale MANWIDTH=80 man --warnings -l "$out/contents/usr/share/man/man6/quillmoor.6.gz" \
    >"$out/man-$locale.txt" 2>"$out/man-$locale.err" || fail "man -l failed ($locale)"
  [ ! -s "$out/man-$locale.err" ] || fail "man -l warns ($locale): $(cat "$out/man-$locale.err")"
done
log "lintian without errors, desktop file valid, manual page without warnings"

[ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "the package's version is not VERSION's ($version)"
grep -q "Quillmoor $version" "$out/man-C.txt" || fail "the manual page does not name Quillmoor $version"
docs="$out/contents/usr/share/doc/quillmoor"
python3 scripts/check-copyright-file.py "$docs/copyright" LICENSE || fail "the copyright file disagrees with LICENSE"
zcat "$docs/THIRD-PARTY-NOTICES.gz" >"$out/notice.txt" || fail "no third-party notice"
for part in "Quillmoor $version" "stb_image" "Motoya L Maruberi" "DSEG" \
  "Debian source package fonts-dseg $(dpkg-query -W -f='${source:Version}' fonts-dseg)"; do
  grep -qF "$part" "$out/notice.txt" || fail "the third-party notice does not name '$part'"
done
log "version $version in the control file and the manual page; copyright file and notice present"

# --- Install, the user, the display ---------------------------------------------------

scratch=$(mktemp -d /tmp/quillmoor-deb.XXXXXX)
chmod 0755 "$scratch"
# What the user's program writes (its audio output): in the scratch folder, which the
# user can reach wherever this tree is (under /root it could not), copied to $out/user
# at the end.
user_out="$scratch/output"
user="qm-test-$$"
installed=""
cleanup() {
  local status=$?
  stop_session || status=1
  if [ -n "$installed" ]; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quillmoor >/dev/null 2>&1 || true
  fi
  if id "$user" >/dev/null 2>&1; then userdel "$user" 2>/dev/null || true; fi
  if getent group "$user" >/dev/null; then groupdel "$user" 2>/dev/null || true; fi
  [ ! -d "$user_out" ] || cp -r "$user_out" "$out/user"
  rm -rf "$scratch"
  exit $status
}
source tests/desktop/lib/x_session.sh
trap cleanup EXIT
source tests/desktop/lib/screens.sh
source tests/desktop/lib/audio.sh

step=install
packages_before="$out/packages-before.txt"
dpkg-query -W -f='${Package}\n' | sort >"$packages_before"
installed=yes
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$out/apt-install.log" 2>&1 ||
  { cat "$out/apt-install.log" >&2; fail "apt-get install failed"; }
user_path=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games  # a Debian login's
[ "$(PATH=$user_path command -v quillmoor)" = /usr/games/quillmoor ] || fail "quillmoor is not on PATH"
[ "$(man -w quillmoor)" = /usr/share/man/man6/quillmoor.6.gz ] || fail "man does not find quillmoor(6)"
dpkg -L quillmoor >"$out/package-files-first.txt"
log "installed $(dpkg-query -W -f='${Package} ${Version}' quillmoor)"

home="$scratch/home of tester"
useradd --no-create-home --home-dir "$home" --shell /bin/sh --user-group "$user"
mkdir -p "$home" "$user_out"
chown "$user:$user" "$home" "$user_out"
work="$home/.local/share/quillmoor"
pack=/usr/share/games/quillmoor

start_xvfb 640x480 "$out/xvfb.log" || fail "Xvfb did not start"

# Runs the installed command as the user from the folder FROM, with a clean environment;
# the program's pid (setpriv and env replace themselves) is $program_pid.
start_as_user() {  # start_as_user FROM AUDIO-FILE
  (cd "$1" && exec setpriv --reuid="$user" --regid="$user" --init-groups \
    env -i HOME="$home" USER="$user" LOGNAME="$user" PATH="$user_path" \
    LANG=C.UTF-8 DISPLAY="$DISPLAY" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$2" \
    quillmoor >"$out/program.log" 2>&1) &
  program_pid=$!
}
# The settings screen: its green, red and blue bands.
is_settings() {
  colour_is "$1" 20x20+60+100 0,200,0 6 && colour_is "$1" 20x20+60+180 200,0,0 6 &&
    colour_is "$1" 20x10+60+255 0,0,255 6
}
# red_on_left and the music path of a Settings.dat (the stored record: 528 bytes, each
# 0x0A stored as 0x0D 0x0A).
settings_fields() {
  python3 - "$1" <<'PY'
import struct, sys
record = open(sys.argv[1], "rb").read().replace(b"\r\n", b"\n")
_, _, music, _, red_on_left = struct.unpack("<4xii4x255s255sBx", record)
print(red_on_left, music.split(b"\0")[0].decode())
PY
}
# Path, type, link target and checksum of everything in a folder.
inventory() {
  (cd "$1" && find . -printf '%p %y %l\n' | LC_ALL=C sort &&
    find . -type f -exec sha256sum {} + | LC_ALL=C sort -k2)
}

# --- First start ----------------------------------------------------------------------

step=first-start
audio="$user_out/audio-1.raw"
start_as_user / "$audio"
answer_question Escape
wait_screen 20 menu is_menu || fail "no menu"
log "$step: question answered, menu shown"

[ -d "$work/sound" ] && [ ! -L "$work/sound" ] || fail "no sound/ folder of the user's own"
[ -f "$work/Settings.dat" ] && [ ! -L "$work/Settings.dat" ] || fail "Settings.dat was not copied"
cmp -s "$work/Settings.dat" "$pack/Settings.dat" || fail "Settings.dat is not the pack's"
[ "$(stat -c %U "$work/Settings.dat")" = "$user" ] || fail "Settings.dat is not the user's"
for file in sound/bgm.mp3 sound/victory.mp3 sound/system/start.mp3 image/back.bmp font/7barP.ttf \
  web/index.html; do
  [ "$(readlink "$work/$file")" = "$pack/$file" ] || fail "$file is not a link into the pack"
done

# The timer with the pack's music.
xdotool mousemove 320 160
sleep 0.3
xdotool key Return
wait_screen 20 timer is_match_clock || fail "no timer screen (or a notice about Settings.dat)"
xdotool key space
wait_screen 6 countdown is_countdown || fail "no start countdown after Space"
wait_screen 15 running is_match_clock || fail "no clock after the countdown"
sleep 1.5
music=$(next_level "$audio" 10)
[ "$music" -ge 300 ] || fail "no music while the clock runs (level $music)"
xdotool key space
log "$step: timer runs with music (level $music)"

click 25 10
wait_screen 10 top-question is_top_question || fail "no question after top"
click 200 265
wait_screen 10 menu-again is_menu || fail "the menu did not come back"

# Settings: the red team to the right, then SAVE.
click 300 280
wait_screen 15 settings is_settings || fail "no settings screen"
click 420 355
sleep 0.5
click 320 430
wait_screen 10 saved is_notice || fail "no notice after SAVE"
read -r red music_path < <(settings_fields "$work/Settings.dat")
[ "$red" = 0 ] && [ "$music_path" = sound/bgm.mp3 ] ||
  fail "SAVE did not write the settings shown (red on left $red, music $music_path)"
click 300 240
log "$step: SAVE wrote $work/Settings.dat"

click 25 10
wait_screen 10 settings-top is_top_question || fail "no question after top"
click 200 265
wait_screen 10 menu-last is_menu || fail "the menu did not come back"
click 300 310
wait_exit 30
log "$step: credits, exit code 0"

# Without a display the program ends with -1, and the launcher passes it on; with
# XDG_DATA_HOME set, the working folder is made there.
xdg="$home/xdg data"
(cd "$scratch" && setpriv --reuid="$user" --regid="$user" --init-groups env -i HOME="$home" \
  XDG_DATA_HOME="$xdg" PATH="$user_path" SDL_AUDIODRIVER=dummy quillmoor \
  >"$out/no-display.log" 2>&1) && rc=0 || rc=$?
[ "$rc" = 255 ] || fail "without a display the exit code is $rc, not 255"
cmp -s "$xdg/quillmoor/Settings.dat" "$pack/Settings.dat" ||
  fail "no working folder under XDG_DATA_HOME"
rm -rf "$xdg"
log "$step: without a display exit code 255; XDG_DATA_HOME honoured"

# --- Second start, after an upgrade ----------------------------------------------------

# The upgrade: the same package with a later version whose pack lost font/README.md and
# gained image/added.png.
step=upgrade
upgrade="$out/upgrade"
dpkg-deb -R "$deb" "$upgrade"
sed -i "s/^Version: .*/Version: ${version}+upgrade/" "$upgrade/DEBIAN/control"
rm "$upgrade$pack/font/README.md"
cp "$upgrade$pack/image/start.png" "$upgrade$pack/image/added.png"
(cd "$upgrade" && find usr -type f -printf '%P\n' | LC_ALL=C sort | sed 's|^|usr/|' |
  xargs -d '\n' md5sum >DEBIAN/md5sums)
dpkg-deb --root-owner-group --build "$upgrade" "$out/quillmoor_upgrade.deb" >/dev/null

step=second-start
saved_settings=$(sha256sum <"$work/Settings.dat")
cp "$pack/sound/victory.mp3" "$work/sound/my theme.mp3"
rm "$work/image/back.bmp"
convert -size 640x480 xc:'rgb(0,90,0)' "BMP3:$work/image/back.bmp"
chown "$user:$user" "$work/sound/my theme.mp3" "$work/image/back.bmp"
user_before="$out/user-before.txt"
inventory "$work" >"$user_before"

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$out/quillmoor_upgrade.deb" \
  >"$out/apt-upgrade.log" 2>&1 || { cat "$out/apt-upgrade.log" >&2; fail "the upgrade failed"; }
[ "$(dpkg-query -W -f='${Version}' quillmoor)" = "${version}+upgrade" ] || fail "not upgraded"
cmp -s "$user_before" <(inventory "$work") || fail "the upgrade changed the user's folder"

# The pointer away from the menu's items: the first start ended with a click on the last
# one, and the item under the pointer is the one highlighted.
xdotool mousemove 320 160
start_as_user "$scratch" "$user_out/audio-2.raw"
answer_question Escape
wait_screen 20 menu-2 is_menu || fail "no menu"
colour_is "$out/menu-2.png" 100x60+0+0 0,90,0 4 || fail "the user's own back.bmp is not shown"
[ "$(sha256sum <"$work/Settings.dat")" = "$saved_settings" ] || fail "Settings.dat changed"
cmp -s "$work/sound/my theme.mp3" "$pack/sound/victory.mp3" || fail "the user's music changed"
[ ! -L "$work/font/README.md" ] || fail "the link to the file the upgrade took away was kept"
[ "$(readlink "$work/image/added.png")" = "$pack/image/added.png" ] ||
  fail "no link to the file the upgrade added"
click 300 310
wait_exit 30
log "$step: settings, music and own image kept; links follow the upgraded pack"

# --- Purge -----------------------------------------------------------------------------

step=purge
dpkg --verify quillmoor || fail "files of the package were changed"
dpkg -L quillmoor >"$out/package-files.txt"
(cd "$pack" && find . | LC_ALL=C sort) >"$out/pack-found.txt"
sed -n "s|^$pack|.|p" "$out/package-files.txt" | LC_ALL=C sort -u >"$out/pack-listed.txt"
cmp -s "$out/pack-listed.txt" "$out/pack-found.txt" ||
  fail "files appeared in $pack: $(comm -13 "$out/pack-listed.txt" "$out/pack-found.txt" | tr '\n' ' ')"
inventory "$work" >"$user_before"

DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quillmoor >"$out/apt-purge.log" 2>&1 ||
  fail "apt-get purge failed"
installed=""
left=()
while IFS= read -r path; do
  [ -d "$path" ] && [ ! -L "$path" ] && continue
  if [ -e "$path" ] || [ -L "$path" ]; then left+=("$path"); fi
done < <(LC_ALL=C sort -u "$out/package-files-first.txt" "$out/package-files.txt")
for dir in "$pack" /usr/lib/quillmoor /usr/share/doc/quillmoor; do
  [ ! -e "$dir" ] || left+=("$dir")
done
[ ${#left[@]} -eq 0 ] || fail "left after the purge: ${left[*]}"
cmp -s "$user_before" <(inventory "$work") || fail "the purge changed the user's folder"
log "$step: every file of the package gone, the user's folder unchanged"

# Packages apt-get pulled in for this one go as well.
dpkg-query -W -f='${Package}\n' | sort >"$out/packages-after.txt"
mapfile -t pulled < <(comm -13 "$packages_before" "$out/packages-after.txt")
if [ ${#pulled[@]} -gt 0 ]; then
  log "removing what the install pulled in: ${pulled[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "${pulled[@]}" >/dev/null
fi
log "passed (package $(stat -c %s "$deb") bytes)"
