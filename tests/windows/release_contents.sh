#!/usr/bin/env bash
# What the Windows release zip must hold besides the program: our licence (LICENSE), the
# third-party notice naming the Debian source packages and versions the libraries were
# built from, the libraries' licence texts, and mpg123 as libmpg123-0.dll, which the exe
# imports, as every DLL shipped without a path of this machine or a time stamp; and the
# exe's version resource (tests/windows/version_info.py).
# Arguments: the zip and a scratch folder. Run from the repository's root.
set -euo pipefail
zip_file=$1
out=$2/release-contents
rm -rf "$out"
mkdir -p "$out"
fail() {
  echo "release contents: FAILED: $*" >&2
  exit 1
}

source scripts/release-env.sh
version=$QUILLMOOR_VERSION
unzip -q "$zip_file" -d "$out"
dir=$out/Quillmoor-$version-win64
[ -d "$dir" ] || fail "the zip holds no folder Quillmoor-$version-win64"

cmp -s "$dir/LICENSE.txt" LICENSE || fail "LICENSE.txt is not LICENSE"
for file in licenses/SDL2.txt licenses/FreeType.txt licenses/mpg123.txt licenses/stb.txt \
  licenses/libmicrohttpd.txt licenses/libqrencode.txt licenses/LGPL-2.1.txt \
  licenses/MinGW-w64.txt licenses/GCC-runtime.txt font/LICENSE-bokutachi.txt \
  font/LICENSE-7barP.txt; do
  [ -s "$dir/$file" ] || fail "no $file"
done

notice=$dir/THIRD-PARTY-NOTICES.txt
[ -s "$notice" ] || fail "no THIRD-PARTY-NOTICES.txt"
source_version() { dpkg-query -W -f='${source:Package} ${source:Version}' "$1"; }
for part in "Quillmoor $version" "libmpg123-0.dll" \
  "Debian source package $(source_version libmpg123-dev)" \
  "Debian source package $(source_version libmicrohttpd-dev)" \
  "Debian source package $(source_version libqrencode-dev)" \
  "Debian source package $(source_version libsdl2-dev)" \
  "Debian source package $(source_version libfreetype-dev)" \
  "Debian source package $(source_version fonts-dseg)" \
  "Portions of this software are copyright (c)"; do
  grep -qF "$part" "$notice" || fail "THIRD-PARTY-NOTICES.txt does not name '$part'"
done

[ -f "$dir/libmpg123-0.dll" ] || fail "no libmpg123-0.dll beside the exe"
imports=$(x86_64-w64-mingw32-objdump -p "$dir/quillmoor.exe" | sed -n 's/^\s*DLL Name: //p')
grep -qx "libmpg123-0.dll" <<<"$imports" || fail "quillmoor.exe does not import libmpg123-0.dll"
# No path of this machine in the binaries: neither the source folder nor the libraries'
# cache (the static SDL2 and FreeType in the exe, the DLL).
cache=${QUILLMOOR_WINDOWS_DEPS_CACHE:-$HOME/.cache/quillmoor/windows-deps}
dlls=()
for dll in "$dir"/*.dll; do
  [ -f "$dll" ] && dlls+=("$(basename "$dll")")
done
for binary in quillmoor.exe "${dlls[@]}"; do
  for path in "$PWD/" "$cache"; do
    ! grep -qaF "$path" "$dir/$binary" || fail "$binary holds the path $path"
  done
done
for dll in "${dlls[@]}"; do
  /usr/bin/python3 tests/windows/version_info.py --header-only "$dir/$dll" . ||
    fail "the header of $dll"
done

/usr/bin/python3 tests/windows/version_info.py "$dir/quillmoor.exe" . ||
  fail "the version resource of quillmoor.exe"
echo "release contents: licence, notice, licences, libmpg123-0.dll imported, the DLLs" \
  "(${dlls[*]}), version resource: passed"
