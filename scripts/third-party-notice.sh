#!/usr/bin/env bash
# Writes on stdout the third-party notice of a package: every library and data source
# the package holds or is made from, with its version, its licence, where the licence
# text is and where its source is. The versions are those of the Debian packages on this
# machine, which the build used (the Windows libraries are built from the source
# packages of those versions by scripts/windows/deps.sh).
# Argument: windows (the zip) or deb (the Debian package). Run from the repository's root.
set -euo pipefail
shopt -s inherit_errexit
kind=${1:?give windows or deb}
source scripts/release-env.sh

# "<source package> <source version>" of an installed binary package.
source_of() {
  dpkg-query -W -f='${source:Package} ${source:Version}\n' "$1"
}
# The upstream version in a Debian version: no epoch, no Debian revision, no +dfsg/+ds.
upstream() {
  local v=${1#*:}
  v=${v%-*}
  v=${v%%+dfsg*}
  echo "${v%%+ds*}"
}
# Where a Debian source package of a given version can be fetched.
where() {
  local package=$1 version=$2
  echo "Debian source package $package $version:"
  echo "    apt-get source $package=$version   ($QUILLMOOR_DEBIAN, with a deb-src line), or"
  echo "    https://snapshot.debian.org/package/$package/${version//+/%2B}/"
}

read -r sdl_src sdl_ver < <(source_of libsdl2-dev)
read -r ft_src ft_ver < <(source_of libfreetype-dev)
read -r mpg_src mpg_ver < <(source_of libmpg123-dev)
read -r mhd_src mhd_ver < <(source_of libmicrohttpd-dev)
read -r qr_src qr_ver < <(source_of libqrencode-dev)
read -r stb_src stb_ver < <(source_of libstb-dev)
read -r motoya_src motoya_ver < <(source_of fonts-motoya-l-maruberi)
read -r dseg_src dseg_ver < <(source_of fonts-dseg)
stb_image=$(sed -n '1s/.*stb_image - v\([0-9.]*\).*/\1/p' /usr/include/stb/stb_image.h)
# FreeType's licence asks for this sentence, with the year of the version used.
ft_year=$(sed -n 's/^Copyright: [0-9]*-\([0-9]*\) David Turner.*/\1/p' \
  /usr/share/doc/libfreetype6/copyright | head -n1)

title="Quillmoor $QUILLMOOR_VERSION: third-party parts"
echo "$title"
echo "${title//?/=}"
echo
if [ "$kind" = windows ]; then
  cat <<EOF
Quillmoor's own code and the sources of its data pack are under the Expat (MIT)
licence (LICENSE.txt). The parts below are other people's work, each under its own
licence, whose text is in licenses/ or font/ as named.
EOF
else
  cat <<EOF
Quillmoor's own code and the sources of its data pack are under the Expat (MIT)
licence. The parts below are other people's work, each under its own licence; the
texts are in /usr/share/doc/quillmoor/copyright and /usr/share/games/quillmoor/font/.
EOF
fi
cat <<EOF
Each is taken from $QUILLMOOR_DEBIAN at the version named, and its source is Debian's source
package of that version.

FreeType acknowledgement: Portions of this software are copyright (c) $ft_year
The FreeType Project (https://freetype.org). All rights reserved.

EOF

if [ "$kind" = windows ]; then
  read -r gcc_src gcc_ver < <(source_of g++-mingw-w64-x86-64-posix)
  # Its binary packages' version is GCC's Debian version (12.2.0-14+deb12u1) and the
  # source's joined by "+", perhaps with a rebuild's "+bN".
  gcc_debian=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)
  gcc_debian=${gcc_debian%+b[0-9]*}
  gcc_debian=${gcc_debian%"+$gcc_ver"}
  read -r mingw_src mingw_ver < <(source_of mingw-w64-x86-64-dev)
  cat <<EOF
mpg123 $(upstream "$mpg_ver") (MP3 decoding)
  In the release: libmpg123-0.dll, beside quillmoor.exe, which loads it at start.
  Licence: GNU Lesser General Public License 2.1 (licenses/mpg123.txt). You may put
  another build of libmpg123 with the same interface (libmpg123-0.dll) in its place.
  Source: $(where "$mpg_src" "$mpg_ver")
  Built for Windows by scripts/windows/deps.sh of Quillmoor's source.

GNU libmicrohttpd $(upstream "$mhd_ver") (the web server of the audience display and the remote)
  In the release: libmicrohttpd-12.dll, beside quillmoor.exe, which loads it at start.
  Licence: GNU Lesser General Public License 2.1 or later (licenses/libmicrohttpd.txt).
  You may put another build of libmicrohttpd with the same interface
  (libmicrohttpd-12.dll) in its place.
  Source: $(where "$mhd_src" "$mhd_ver")
  Built for Windows, without HTTPS, by scripts/windows/deps.sh of Quillmoor's source.

libqrencode $(upstream "$qr_ver") (the QR code of the audience display's address)
  In the release: libqrencode.dll, beside quillmoor.exe, which loads it at start.
  Licence: GNU Lesser General Public License 2.1 or later (licenses/libqrencode.txt).
  You may put another build of libqrencode with the same interface (libqrencode.dll)
  in its place.
  Source: $(where "$qr_src" "$qr_ver")
  Built for Windows from that package's upstream tarball by scripts/windows/deps.sh of
  Quillmoor's source (Debian's changes, by its changelog, are to the qrencode tool and
  the build's output, neither of which is built here).

The text of the GNU Lesser General Public License 2.1, which the three libraries above
name, is licenses/LGPL-2.1.txt.

SDL2 $(upstream "$sdl_ver") (window, input, sound output)
  In the release: linked into quillmoor.exe.
  Licence: zlib (licenses/SDL2.txt).
  Source: $(where "$sdl_src" "$sdl_ver")

FreeType $(upstream "$ft_ver") (drawing text)
  In the release: linked into quillmoor.exe.
  Licence: the FreeType License (FTL), one of FreeType's two licences (licenses/FreeType.txt).
  Source: $(where "$ft_src" "$ft_ver")

stb_image $stb_image (reading PNG and BMP images)
  In the release: compiled into quillmoor.exe.
  Licence: public domain or Expat (MIT), at your choice (licenses/stb.txt).
  Source: $(where "$stb_src" "$stb_ver")

GCC runtime libraries: libgcc, libstdc++ of GCC ${gcc_debian%-*} (the C++ runtime)
  In the release: linked into quillmoor.exe.
  Licence: GNU General Public License 3 with the GCC Runtime Library Exception
  (licenses/GCC-runtime.txt).
  Source: $(where "$gcc_src" "$gcc_ver")
  which builds GCC from Debian's GCC sources $gcc_debian (source package gcc-${gcc_debian%%.*}).

MinGW-w64 runtime $(upstream "$mingw_ver") (start-up code, winpthreads)
  In the release: linked into quillmoor.exe and the DLLs beside it.
  Licence: Zope Public License 2.1, Expat (MIT) and public domain parts
  (licenses/MinGW-w64.txt).
  Source: $(where "$mingw_src" "$mingw_ver")

EOF
else
  read -r fc_src fc_ver < <(source_of libfontconfig-dev)
  cat <<EOF
stb_image $stb_image (reading PNG and BMP images)
  In the package: compiled into /usr/lib/quillmoor/quillmoor.
  Licence: public domain or Expat (MIT), at your choice.
  Source: $(where "$stb_src" "$stb_ver")

Libraries of the system, which the package depends on and does not hold (the program
was built against these versions): SDL2 $(upstream "$sdl_ver") (zlib licence, source
package $sdl_src), FreeType $(upstream "$ft_ver") (FTL or GPL-2, source package $ft_src),
fontconfig $(upstream "$fc_ver") (MIT-style, source package $fc_src), mpg123 $(upstream "$mpg_ver")
(LGPL-2.1, source package $mpg_src), GNU libmicrohttpd $(upstream "$mhd_ver") (LGPL-2.1+,
source package $mhd_src), libqrencode $(upstream "$qr_ver") (LGPL-2.1+, source package
$qr_src).

EOF
fi

font_dir=font/
[ "$kind" = deb ] && font_dir=/usr/share/games/quillmoor/font/
cat <<EOF
Motoya L Maruberi $(upstream "$motoya_ver") (the font ${font_dir}bokutachi.otf is derived from it)
  Licence: Apache License 2.0 (${font_dir}LICENSE-bokutachi.txt).
  Changes: renamed to "Bokutachi-Gothic" by Quillmoor's assets/font/make_fonts.py;
  glyphs unchanged.
  Source: $(where "$motoya_src" "$motoya_ver")

DSEG $(upstream "$dseg_ver") (the font ${font_dir}7barP.ttf is derived from DSEG7 Classic)
  Licence: SIL Open Font License 1.1 (${font_dir}LICENSE-7barP.txt).
  Changes: renamed to "7barP" (the licence reserves the name DSEG) and narrowed to
  60 % of its width by Quillmoor's assets/font/make_fonts.py.
  Source: $(where "$dseg_src" "$dseg_ver")
EOF
