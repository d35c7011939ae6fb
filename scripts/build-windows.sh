#!/usr/bin/env bash
# Makes the Windows release on Debian 12 or 13 (as root, or with sudo at hand): installs the
# MinGW-w64 cross compilers and the tools, builds SDL2, FreeType, GoogleTest and Google
# Benchmark (static) and mpg123, libmicrohttpd and libqrencode (DLLs) for win64 from
# Debian's own source packages (the versions the Linux build uses) into a cache,
# cross-builds Quillmoor in build-windows/, and writes dist/Quillmoor-<version>-win64.zip:
# quillmoor.exe and the DLLs it imports beside the default data pack, our licence and the
# third-party notice, checked to import no DLL but Windows' own and those shipped. The
# same commit gives the same bytes: every time stamp is the last commit's
# (SOURCE_DATE_EPOCH), the exe and the DLLs hold neither a link time nor the source
# folder's path.
#
# QUILLMOOR_WINDOWS_DEPS_CACHE moves the cache (default ~/.cache/quillmoor/windows-deps).
set -euo pipefail
# A failing step inside $(...) stops the script too.
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
root=$PWD
umask 022
source scripts/release-env.sh
source scripts/windows/deps.sh

windows_install_packages
windows_add_source_archive
deps=$(windows_build_deps)
mpg123_dll=$(windows_build_mpg123_dll)
microhttpd_dll=$(windows_build_microhttpd_dll)
qrencode_dll=$(windows_build_qrencode_dll)
echo "Windows libraries: $deps, the DLLs: $mpg123_dll $microhttpd_dll $qrencode_dll"

build=$root/build-windows
# stb's headers (libstb-dev) as <stb/...>: a folder of their own, since /usr/include as a
# whole holds the Linux C library's headers.
mkdir -p "$build/stb-include"
ln -sfn /usr/include/stb "$build/stb-include/stb"
# The source folder mapped away, so that no path of this machine is in the binaries.
prefix_map="-ffile-prefix-map=$root=."
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMOOR_WINDOWS_DEPS="$mpg123_dll;$microhttpd_dll;$qrencode_dll;$deps" \
  -DCMAKE_C_FLAGS="$prefix_map" -DCMAKE_CXX_FLAGS="$prefix_map" \
  -DSTB_INCLUDE_DIR="$build/stb-include/stb" \
  -DCMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES="$build/stb-include" -DQUILLMOOR_WERROR=ON
# The release needs the program and its data pack; scripts/test-windows.sh builds the rest.
cmake --build "$build" -j"$(nproc)" --target quillmoor data_pack

# The release folder: the exe and those DLLs beside it in the run folder that it imports
# (without their debugging sections), the data pack as the run folder has it, with a fresh default
# Settings.dat (the run folder's may hold settings saved while testing), our licence and
# the third-party notice.
version=$QUILLMOOR_VERSION
name=Quillmoor-$version-win64
stage=$build/release/$name
rm -rf "$build/release"
mkdir -p "$stage"
x86_64-w64-mingw32-strip -o "$stage/quillmoor.exe" "$build/run/quillmoor.exe"
imports=$(x86_64-w64-mingw32-objdump -p "$build/run/quillmoor.exe" | sed -n 's/^\s*DLL Name: //p')
shopt -s nullglob
dlls=("$build"/run/*.dll)
shopt -u nullglob
for dll in "${dlls[@]}"; do
  grep -qixF "$(basename "$dll")" <<<"$imports" || continue
  x86_64-w64-mingw32-strip --strip-unneeded -o "$stage/$(basename "$dll")" "$dll"
done
cp -r "$build/run/image" "$build/run/sound" "$build/run/font" "$build/run/web" "$stage/"
/usr/bin/python3 assets/settings/make_settings.py "$stage/Settings.dat"
cp LICENSE "$stage/LICENSE.txt"
bash scripts/third-party-notice.sh windows >"$stage/THIRD-PARTY-NOTICES.txt"
# The licences of the libraries in the exe and the DLLs. Debian's copyright files name
# the LGPL's text by its place on a Debian system: the text itself goes beside them.
mkdir -p "$stage/licenses"
cp /usr/share/doc/libsdl2-2.0-0/copyright "$stage/licenses/SDL2.txt"
cp /usr/share/doc/libfreetype6/copyright "$stage/licenses/FreeType.txt"
cp /usr/share/doc/libmpg123-dev/copyright "$stage/licenses/mpg123.txt"
cp /usr/share/doc/libmicrohttpd-dev/copyright "$stage/licenses/libmicrohttpd.txt"
cp /usr/share/doc/libqrencode-dev/copyright "$stage/licenses/libqrencode.txt"
cp /usr/share/common-licenses/LGPL-2.1 "$stage/licenses/LGPL-2.1.txt"
cp /usr/share/doc/libstb-dev/copyright "$stage/licenses/stb.txt"
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$stage/licenses/MinGW-w64.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licenses/GCC-runtime.txt"

mkdir -p dist
zip_file=$root/dist/$name.zip
rm -f "$zip_file"
# Same bytes for the same files: the same modes, every time the last commit's (zip
# stores local time: UTC here), sorted names, no extra fields (-X).
chmod -R u=rwX,go=rX "$stage"
find "$stage" -exec env TZ=UTC touch -h -d "@$SOURCE_DATE_EPOCH" {} +
(cd "$build/release" && find "$name" -print | LC_ALL=C sort |
  TZ=UTC zip -q -X -D "$zip_file" -@)

bash scripts/windows/check-imports.sh "$zip_file"
echo "Windows release: $zip_file ($(stat -c %s "$zip_file") bytes)"
