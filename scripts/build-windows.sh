#!/usr/bin/env bash
# Makes the Windows release on Debian 12 (as root, or with sudo at hand): installs the
# MinGW-w64 cross compilers and the tools, builds SDL2, FreeType, mpg123, GoogleTest and
# Google Benchmark for win64 from Debian's own source packages (the versions the Linux
# build uses) into a cache, cross-builds Quillmoor in build-windows/, and writes
# dist/Quillmoor-<version>-win64.zip: quillmoor.exe beside the default data pack,
# checked to import no DLL but Windows' own.
#
# QUILLMOOR_WINDOWS_DEPS_CACHE moves the cache (default ~/.cache/quillmoor/windows-deps).
set -euo pipefail
# A failing step inside $(...) stops the script too.
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
root=$PWD
source scripts/windows/deps.sh

windows_install_packages
windows_add_source_archive
deps=$(windows_build_deps)
echo "Windows libraries: $deps"

build=$root/build-windows
# stb's headers (libstb-dev) as <stb/...>: a folder of their own, since /usr/include as a
# whole holds the Linux C library's headers.
mkdir -p "$build/stb-include"
ln -sfn /usr/include/stb "$build/stb-include/stb"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMOOR_WINDOWS_DEPS="$deps" \
  -DSTB_INCLUDE_DIR="$build/stb-include/stb" \
  -DCMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES="$build/stb-include" -DQUILLMOOR_WERROR=ON
# The release needs the program and its data pack; scripts/test-windows.sh builds the rest.
cmake --build "$build" -j"$(nproc)" --target quillmoor data_pack

# The release folder: the exe (without its debugging sections) and the data pack as the
# run folder has it, with a fresh default Settings.dat (the run folder's may hold
# settings saved while testing).
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=Quillmoor-$version-win64
stage=$build/release/$name
rm -rf "$build/release"
mkdir -p "$stage"
x86_64-w64-mingw32-strip -o "$stage/quillmoor.exe" "$build/run/quillmoor.exe"
cp -r "$build/run/image" "$build/run/sound" "$build/run/font" "$stage/"
/usr/bin/python3 assets/settings/make_settings.py "$stage/Settings.dat"
# The libraries linked into the exe come with their licences.
mkdir -p "$stage/licenses"
cp /usr/share/doc/libsdl2-2.0-0/copyright "$stage/licenses/SDL2.txt"
cp /usr/share/doc/libfreetype6/copyright "$stage/licenses/FreeType.txt"
cp /usr/share/doc/libmpg123-0/copyright "$stage/licenses/mpg123.txt"
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$stage/licenses/MinGW-w64.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licenses/GCC-runtime.txt"

mkdir -p dist
zip_file=$root/dist/$name.zip
rm -f "$zip_file"
# Same bytes for the same files: fixed times, sorted names.
find "$stage" -exec touch -h -d @"$(git log -1 --format=%ct 2>/dev/null || echo 0)" {} +
(cd "$build/release" && find "$name" -print | LC_ALL=C sort | zip -q -X -D "$zip_file" -@)

bash scripts/windows/check-imports.sh "$zip_file"
echo "Windows release: $zip_file ($(stat -c %s "$zip_file") bytes)"
