#!/usr/bin/env bash
# The libraries of the Windows build, made from Debian's own source packages at the
# versions the Linux build uses, built for win64 into cache folders keyed by those
# versions and the cross compiler's. Each build function prints its folder (the install
# prefix) on stdout; a second run finds it and takes no time.
#   windows_build_deps        SDL2, FreeType, GoogleTest, Benchmark: static libraries
#   windows_build_mpg123_dll, windows_build_microhttpd_dll, windows_build_qrencode_dll
#                             mpg123 (libmpg123-0.dll), libmicrohttpd
#                             (libmicrohttpd-12.dll) and libqrencode (libqrencode.dll) as
#                             DLLs, which the release ships beside the exe: their licence
#                             (LGPL) lets users put another build in their place. Each in a
#                             cache of its own, so that the others are not built again when
#                             only its recipe changes.
#
# Sourced by scripts/build-windows.sh: windows_install_packages, windows_add_source_archive,
# windows_build_deps and the windows_build_*_dll.

# Bumped when the way the libraries are built changes, so a stale cache is not reused.
windows_deps_recipe=2
windows_mpg123_dll_recipe=1
windows_microhttpd_dll_recipe=1
windows_qrencode_dll_recipe=1

windows_install_packages() {
  local packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
    binutils-mingw-w64-x86-64 wine64 wine zip unzip dpkg-dev make cmake pkg-config python3-pefile
    googletest libstb-dev libsdl2-dev libfreetype-dev libmpg123-dev libbenchmark-dev
    libmicrohttpd-dev libqrencode-dev
    xvfb xdotool x11-utils imagemagick)
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  local sudo=
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get -o DPkg::Lock::Timeout=900 update >&2
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y \
    --no-install-recommends "${missing[@]}" >&2
}

# apt-get source needs deb-src lines: the same archive, suites and keyring as the
# machine's own deb lines, in a file of our own.
windows_add_source_archive() {
  local list=/etc/apt/sources.list.d/quillmoor-deb-src.sources
  local sudo=
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  if [ ! -f "$list" ]; then
    local from=/etc/apt/sources.list.d/debian.sources
    if [ -f "$from" ]; then
      sed 's/^Types:.*$/Types: deb-src/' "$from" | $sudo tee "$list" >/dev/null
    else
      # One-line format: each "deb" line again as "deb-src".
      grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
        $sudo tee "${list%.sources}.list" >/dev/null
    fi
    $sudo apt-get -o DPkg::Lock::Timeout=900 update >&2
  elif ! apt-cache showsrc libsdl2 >/dev/null 2>&1; then
    $sudo apt-get -o DPkg::Lock::Timeout=900 update >&2
  fi
}

# The source version of the installed Linux package, e.g. 2.26.5+dfsg-1.
windows_source_version() {
  dpkg-query -W -f='${source:Version}' "$1"
}

# Downloads a source package (apt checks it against the signed archive index) and
# unpacks it into $2.
windows_fetch_source() {
  local package=$1 version=$2 into=$3
  local download
  download=$(mktemp -d)
  # A file the .dsc names but the archive lacks (mpg123's upstream signature .asc) makes
  # apt-get fail after fetching the rest; the unpacking below checks what is there.
  (cd "$download" && apt-get source --download-only "$package=$version" >&2) || true
  local dsc
  dsc=$(ls "$download"/*.dsc 2>/dev/null | head -n1)
  [ -n "$dsc" ] || { echo "apt-get source $package=$version gave no .dsc" >&2; return 1; }
  # Lines naming files that were not downloaded leave the checksum lists; dpkg-source
  # then checks the size and checksums of every file that is used.
  local name size file
  while read -r _ size file; do
    [ -f "$download/$file" ] || sed -i "\\| $size $file\$|d" "$dsc"
  done < <(sed -n '/^Files:/,/^[^ ]/p' "$dsc" | grep '^ ')
  rm -rf "$into"
  dpkg-source -x "$dsc" "$into" >&2
  rm -rf "$download"
}

# The upstream tarball of a source package alone, unpacked into $3, without Debian's
# changes: for a package whose changes do not touch the library built here, so that the
# build does not depend on whether an archive still has the package's debian.tar (this
# machine's lacks qrencode's). The tarball is checked against the .dsc's SHA-256 (apt
# checks the .dsc against the signed archive index).
windows_fetch_upstream_source() {
  local package=$1 version=$2 into=$3
  local download
  download=$(mktemp -d)
  (cd "$download" && apt-get source --download-only "$package=$version" >&2) || true
  local dsc
  dsc=$(ls "$download"/*.dsc 2>/dev/null | head -n1)
  [ -n "$dsc" ] || { echo "apt-get source $package=$version gave no .dsc" >&2; rm -rf "$download"; return 1; }
  local sum size file
  read -r sum size file < <(sed -n '/^Checksums-Sha256:/,/^[^ ]/p' "$dsc" |
    grep -E '^ [0-9a-f]{64} [0-9]+ [^ ]+\.orig\.tar\.[a-z0-9]+$' | head -n1) || true
  if [ -z "${file:-}" ] || [ ! -f "$download/$file" ] ||
    ! echo "$sum  $download/$file" | sha256sum -c --quiet >&2; then
    echo "apt-get source $package=$version gave no upstream tarball matching its .dsc" >&2
    rm -rf "$download"
    return 1
  fi
  rm -rf "$into"
  mkdir -p "$into"
  tar -xf "$download/$file" -C "$into" --strip-components=1 >&2
  rm -rf "$download"
}

windows_toolchain_version() {
  x86_64-w64-mingw32-g++-posix -dumpfullversion
  x86_64-w64-mingw32-g++-posix --version | head -n1
  dpkg-query -W -f='${Version}\n' g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
}

windows_build_deps() {
  local sdl freetype googletest benchmark
  sdl=$(windows_source_version libsdl2-dev)
  freetype=$(windows_source_version libfreetype-dev)
  googletest=$(windows_source_version googletest)
  benchmark=$(windows_source_version libbenchmark-dev)
  local key
  key=$( (echo "recipe $windows_deps_recipe sdl2 $sdl freetype $freetype" \
    "googletest $googletest benchmark $benchmark"; windows_toolchain_version) |
    sha256sum | cut -c1-16)
  local cache=${QUILLMOOR_WINDOWS_DEPS_CACHE:-$HOME/.cache/quillmoor/windows-deps}
  local prefix=$cache/$key
  if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    return 0
  fi

  echo "Building the Windows libraries into $prefix (SDL2 $sdl, FreeType $freetype," \
    "GoogleTest $googletest, Benchmark $benchmark)" >&2
  rm -rf "$prefix"
  mkdir -p "$prefix"
  local work=$cache/work-$key
  rm -rf "$work"
  mkdir -p "$work"
  local toolchain=$root/cmake/mingw-w64.cmake
  local jobs
  jobs=$(nproc)
  # The static libraries end up inside the exe, and with them the file names their
  # assertions print: mapped to the work folder's own names, so no path of this machine
  # (the cache's) goes into the release.
  local prefix_map="-ffile-prefix-map=$work=."
  local cmake_common=(-G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain"
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF
    -DCMAKE_C_FLAGS="$prefix_map" -DCMAKE_CXX_FLAGS="$prefix_map"
    -DQUILLMOOR_WINDOWS_DEPS="$prefix")

  # SDL2: the static library only. The program has a plain main(), so SDL2main is not
  # linked, and the exe's subsystem is chosen by the program's CMake, not by sdl2.pc.
  windows_fetch_source libsdl2 "$sdl" "$work/sdl2"
  cmake -S "$work/sdl2" -B "$work/sdl2-build" "${cmake_common[@]}" -DSDL_SHARED=OFF \
    -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON >&2
  cmake --build "$work/sdl2-build" -j"$jobs" >&2
  cmake --install "$work/sdl2-build" >&2
  sed -i -e 's/-lSDL2main//g; s/-mwindows//g; s/-lmingw32//g' "$prefix/lib/pkgconfig/sdl2.pc"

  # FreeType: the program opens only TrueType and OpenType fonts without compressed
  # tables, so none of the optional libraries.
  windows_fetch_source freetype "$freetype" "$work/freetype"
  cmake -S "$work/freetype" -B "$work/freetype-build" "${cmake_common[@]}" \
    -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON >&2
  cmake --build "$work/freetype-build" -j"$jobs" >&2
  cmake --install "$work/freetype-build" >&2

  # GoogleTest from Debian's own source tree, as on Linux.
  cmake -S /usr/src/googletest -B "$work/googletest-build" "${cmake_common[@]}" \
    -DBUILD_GMOCK=ON -Dgtest_force_shared_crt=OFF >&2
  cmake --build "$work/googletest-build" -j"$jobs" >&2
  cmake --install "$work/googletest-build" >&2

  windows_fetch_source benchmark "$benchmark" "$work/benchmark"
  cmake -S "$work/benchmark" -B "$work/benchmark-build" "${cmake_common[@]}" \
    -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
    -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_INSTALL=ON \
    -DGIT_VERSION="$(echo "$benchmark" | sed 's/-[^-]*$//')" >&2
  cmake --build "$work/benchmark-build" -j"$jobs" >&2
  cmake --install "$work/benchmark-build" >&2

  rm -rf "$work"
  touch "$prefix/.complete"
  echo "$prefix"
}

# Builds the library of an installed Linux package as a DLL, at its source version, into
# a cache folder of its own ($cache/NAME-dll-KEY): runs "BUILD-FUNCTION VERSION WORK
# PREFIX" once, which must leave the DLL in PREFIX/bin. Prints the prefix.
# Arguments: NAME RECIPE LINUX-PACKAGE BUILD-FUNCTION.
windows_build_cached_dll() {
  local name=$1 recipe=$2 package=$3 build=$4
  local version
  version=$(windows_source_version "$package")
  local key
  key=$( (echo "recipe $recipe $name $version"; windows_toolchain_version) |
    sha256sum | cut -c1-16)
  local cache=${QUILLMOOR_WINDOWS_DEPS_CACHE:-$HOME/.cache/quillmoor/windows-deps}
  local prefix=$cache/$name-dll-$key
  if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    return 0
  fi

  echo "Building $name $version as a DLL into $prefix" >&2
  rm -rf "$prefix"
  mkdir -p "$prefix"
  local work=$cache/work-$name-dll-$key
  rm -rf "$work"
  mkdir -p "$work"
  "$build" "$version" "$work" "$prefix" || { echo "$name did not build as a DLL" >&2; return 1; }
  compgen -G "$prefix/bin/*.dll" >/dev/null ||
    { echo "$name's build made no DLL in $prefix/bin" >&2; return 1; }

  rm -rf "$work"
  touch "$prefix/.complete"
  echo "$prefix"
}

# Each DLL below has libgcc linked in, so that it imports only Windows' own DLLs, and
# holds no time stamp and no path of this machine, so that the same sources give the
# same bytes.

# The decoding library (no audio output modules).
windows_make_mpg123_dll() {
  local version=$1 work=$2 prefix=$3
  windows_fetch_source mpg123 "$version" "$work/mpg123"
  (cd "$work/mpg123" && ./configure --host=x86_64-w64-mingw32 --prefix="$prefix" \
    CC=x86_64-w64-mingw32-gcc-posix CFLAGS="-O2 -ffile-prefix-map=$work/mpg123=mpg123" \
    LDFLAGS="-static-libgcc -Wl,--no-insert-timestamp" --enable-shared --disable-static \
    --disable-modules --with-audio=dummy \
    --with-default-audio=dummy --enable-network=no --with-cpu=x86-64 >&2 &&
    make -j"$(nproc)" >&2 && make install >&2)
}

windows_build_mpg123_dll() {
  windows_build_cached_dll mpg123 "$windows_mpg123_dll_recipe" libmpg123-dev \
    windows_make_mpg123_dll
}

# HTTP only: no TLS (the program serves its pages on the local network without it), no
# documentation, examples or tests. Windows' own threads and sockets (ws2_32).
windows_make_microhttpd_dll() {
  local version=$1 work=$2 prefix=$3
  windows_fetch_source libmicrohttpd "$version" "$work/libmicrohttpd"
  (cd "$work/libmicrohttpd" && ./configure --host=x86_64-w64-mingw32 --prefix="$prefix" \
    CC=x86_64-w64-mingw32-gcc-posix \
    CFLAGS="-O2 -ffile-prefix-map=$work/libmicrohttpd=libmicrohttpd" \
    LDFLAGS="-static-libgcc -Wl,--no-insert-timestamp" --enable-shared --disable-static \
    --disable-https --without-gnutls --disable-doc --disable-examples --disable-curl \
    --disable-nls >&2 &&
    grep -q '^#define MHD_USE_W32_THREADS 1' MHD_config.h &&
    make -j"$(nproc)" >&2 && make install >&2)
}

windows_build_microhttpd_dll() {
  windows_build_cached_dll libmicrohttpd "$windows_microhttpd_dll_recipe" libmicrohttpd-dev \
    windows_make_microhttpd_dll
}

# The library alone (no qrencode tool, so no libpng), thread-safe as Debian's, with
# winpthreads linked in and not exported. Built with upstream's CMake files: libtool
# compiles a DLL's objects with DLL_EXPORT defined, which makes MinGW's pthread.h import
# winpthreads from its DLL. Debian's changes of 4.1.1-1 are left out (its changelog: the
# qrencode tool's string bounds and configure's output), none of them in the library.
windows_make_qrencode_dll() {
  local version=$1 work=$2 prefix=$3
  windows_fetch_upstream_source qrencode "$version" "$work/qrencode"
  cmake -S "$work/qrencode" -B "$work/qrencode-build" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=ON -DWITH_TOOLS=NO -DWITHOUT_PNG=ON \
    -DWITH_TESTS=NO -DCMAKE_C_FLAGS="-ffile-prefix-map=$work/qrencode=qrencode" \
    -DCMAKE_SHARED_LINKER_FLAGS="-static -static-libgcc -Wl,--no-insert-timestamp -Wl,--exclude-libs,libpthread.a:libwinpthread.a" >&2 &&
    cmake --build "$work/qrencode-build" -j"$(nproc)" >&2 &&
    cmake --install "$work/qrencode-build" >&2 &&
    # Installed beside its import library; a DLL belongs in bin/, as the others'.
    mkdir -p "$prefix/bin" && mv "$prefix"/lib/*.dll "$prefix/bin/"
}

windows_build_qrencode_dll() {
  windows_build_cached_dll qrencode "$windows_qrencode_dll_recipe" libqrencode-dev \
    windows_make_qrencode_dll
}
