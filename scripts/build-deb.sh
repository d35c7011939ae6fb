#!/usr/bin/env bash
# Makes the Debian package dist/quillmoor_<version>_<arch>.deb: a release build of the
# program and its data pack in build-deb/ (no tests, no benchmarks) with Debian's
# hardening flags, laid out as Debian lays out games, its dependencies computed from
# the binary by dpkg-shlibdeps. The version is VERSION's, which the top entry of
# packaging/deb/changelog must name. The same commit gives the same bytes: every time
# stamp is the last commit's (SOURCE_DATE_EPOCH), the binary holds no path of this
# machine. Run on Debian 12 or 13 (installs what it needs with sudo); the package is for
# the release it is built on.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
repo=$PWD
umask 022
source scripts/release-env.sh

bash scripts/install-deps.sh
if ! dpkg-query -W -f='${Status}' dpkg-dev 2>/dev/null | grep -q 'install ok installed'; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends dpkg-dev
fi

meta=packaging/deb
version=$QUILLMOOR_VERSION
changelog_version=$(dpkg-parsechangelog -l "$meta/changelog" -S Version)
[ "$changelog_version" = "$version" ] || {
  echo "build-deb: VERSION is $version, but the top entry of $meta/changelog is" \
    "$changelog_version: add an entry for $version" >&2
  exit 1
}
# The package's copyright file states our licence as LICENSE does.
/usr/bin/python3 scripts/check-copyright-file.py "$meta/copyright" LICENSE
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
build="build-deb"

# Debian's compiler and linker flags (stack protector, fortify, relro, bindnow), with
# the source folder mapped away (-ffile-prefix-map) so the binary does not depend on
# where it was built.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILLMOOR_TESTS=OFF \
  -DQUILLMOOR_BENCHMARKS=OFF -DQUILLMOOR_WERROR=OFF \
  -DCMAKE_C_FLAGS="$CFLAGS $CPPFLAGS" -DCMAKE_CXX_FLAGS="$CXXFLAGS $CPPFLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS"
# The run folder made afresh: the package holds the data pack and nothing that was put
# or saved there since (music, Settings.dat).
rm -rf "$build/run"
cmake --build "$build" -j"$(nproc)" --target quillmoor

# The package's tree, made afresh.
stage="$repo/$build/package"
root="$stage/debian/quillmoor"
rm -rf "$stage"
mkdir -p "$stage/debian"
cp "$meta/control" "$meta/changelog" "$stage/debian/"

install -d "$root/usr/lib/quillmoor" "$root/usr/games"
install -m 0755 "$build/run/quillmoor" "$root/usr/lib/quillmoor/quillmoor"
# As Debian's dh_strip does: no symbols, no .comment and .note sections.
strip --strip-unneeded --remove-section=.comment --remove-section=.note \
  "$root/usr/lib/quillmoor/quillmoor"
install -m 0755 "$meta/quillmoor.sh" "$root/usr/games/quillmoor"

# The data pack, read-only, with the default settings.
pack="$root/usr/share/games/quillmoor"
for dir in image sound font web; do
  (cd "$build/run" && find "$dir" -type f) | while IFS= read -r file; do
    install -D -m 0644 "$build/run/$file" "$pack/$file"
  done
done
/usr/bin/python3 assets/settings/make_settings.py "$pack/Settings.dat"
chmod 0644 "$pack/Settings.dat"

install -D -m 0644 "$meta/quillmoor.desktop" "$root/usr/share/applications/quillmoor.desktop"
# The icons: the stopwatch the program shows as its window icon, drawn by the same tool.
icons="$repo/$build/icons"
rm -rf "$icons"
mkdir -p "$icons"
/usr/bin/python3 assets/icon/make_icon.py "$icons/window_icon_data.cpp" "$icons"
cmp -s "$icons/window_icon_data.cpp" kit/src/sdl/window_icon_data.cpp || {
  echo "build-deb: assets/icon/make_icon.py draws another icon than the one compiled in" \
    "(kit/src/sdl/window_icon_data.cpp): run it again to bring the two together" >&2
  exit 1
}
for size in 16 32 48; do
  install -D -m 0644 "$icons/icon${size}.png" \
    "$root/usr/share/icons/hicolor/${size}x${size}/apps/quillmoor.png"
done

install -d "$root/usr/share/man/man6" "$root/usr/share/doc/quillmoor"
# The manual page names the version and the month of the last commit.
month=$(LC_ALL=C date -u -d "@$SOURCE_DATE_EPOCH" '+%B %Y')
sed -e "s/@VERSION@/$version/g" -e "s/@DATE@/$month/g" "$meta/quillmoor.6" |
  gzip -9n >"$root/usr/share/man/man6/quillmoor.6.gz"
# A package whose version is the program's own (no Debian revision) is native: its
# changelog is changelog.gz.
gzip -9n -c "$meta/changelog" >"$root/usr/share/doc/quillmoor/changelog.gz"
install -m 0644 "$meta/copyright" "$root/usr/share/doc/quillmoor/copyright"
bash scripts/third-party-notice.sh deb | gzip -9n >"$root/usr/share/doc/quillmoor/THIRD-PARTY-NOTICES.gz"
chmod 0644 "$root/usr/share/man/man6/quillmoor.6.gz" "$root/usr/share/doc/quillmoor/changelog.gz" \
  "$root/usr/share/doc/quillmoor/THIRD-PARTY-NOTICES.gz"

# Control file: dependencies from the libraries the binary links, the size installed.
(
  cd "$stage"
  install -d debian/quillmoor/DEBIAN
  dpkg-shlibdeps -Tdebian/substvars -edebian/quillmoor/usr/lib/quillmoor/quillmoor
  dpkg-gencontrol -pquillmoor -v"$version" -Tdebian/substvars -Pdebian/quillmoor -fdebian/files
)
(cd "$root" && find usr -type f -printf '%P\n' | LC_ALL=C sort |
  sed 's|^|usr/|' | xargs -d '\n' md5sum >DEBIAN/md5sums)
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
find "$root" -type d -exec chmod 0755 {} +
# Every file and folder dated at the last commit (dpkg-deb would only clamp later times).
find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

mkdir -p dist
deb="dist/quillmoor_${version}_${arch}.deb"
rm -f "$deb"
# dpkg-deb takes the ar member times from SOURCE_DATE_EPOCH and sorts the file list.
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb"
echo "build-deb: $deb ($(stat -c %s "$deb") bytes)"
dpkg-deb --field "$deb" Depends
