#!/usr/bin/env bash
# The Windows build's tests, under Wine: makes the release (scripts/build-windows.sh),
# runs the whole headless test suite of the cross build through ctest (each test program
# under wine64), checks that the release imports only Windows' own DLLs and the one it
# ships, what else it holds and the exe's version resource (tests/windows/), makes it
# again and compares the two zips byte for byte, and runs the release's quillmoor.exe,
# unzipped, on a virtual display (tests/desktop/windows/), also into a real PulseAudio
# server through Wine's WASAPI, and asks its web server for the pages and the state over
# loopback.
# A failed pixel check leaves its pictures in build-windows/test-artifacts.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
started=$SECONDS

bash scripts/build-windows.sh
build=$root/build-windows
cmake --build "$build" -j"$(nproc)"
built=$SECONDS

source scripts/windows/wine.sh
trap wine_stop EXIT
# Wine shows its programs the host's fonts: the tests, and the release run below, see
# only the fonts the build's test configuration names, whatever the machine has.
export FONTCONFIG_FILE=$build/test-fonts/fonts.conf
# The test programs need no display.
unset DISPLAY
wine_start "$build/wine-prefix"
echo "Wine ready after $((SECONDS - built)) s"

# Each case runs in its own process, as on Linux. Excluded here: the cases that need /proc's count of the bytes read, which Wine does
# not keep (their read bounds would check nothing).
# Now and then Wine fails to start a test program at all (it ends within a tenth of a
# second, printing nothing; seen once in about a thousand starts, on a loaded machine):
# each test gets a second start, and ctest's output still shows the first failure.
QUILLMOOR_TEST_ARTIFACTS="$build/test-artifacts" \
  ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --repeat until-pass:2 \
  -E "$(grep -v '^#' tests/windows-excluded-tests.txt | paste -sd'|')"
tested=$SECONDS

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
zip_file=$root/dist/Quillmoor-$version-win64.zip
bash scripts/windows/check-imports.sh "$zip_file"
bash tests/windows/release_contents.sh "$zip_file" "$build"
# The same tree makes the same zip, the exe linked again.
cp "$zip_file" "$build/first.zip"
rm -f "$build/run/quillmoor.exe"
bash scripts/build-windows.sh >"$build/second-build.log" 2>&1 ||
  { cat "$build/second-build.log" >&2; echo "test-windows: the second build failed" >&2; exit 1; }
cmp "$build/first.zip" "$zip_file" || { echo "test-windows: two builds of the zip differ" >&2; exit 1; }
echo "test-windows: the zip built twice, the same bytes: $(sha256sum <"$zip_file" | cut -c1-16)"

wine_stop

unzipped=$build/unzipped
rm -rf "$unzipped"
mkdir -p "$unzipped"
unzip -q "$zip_file" -d "$unzipped"
# The release's desktop tests side by side, each in a copy of the prefix (one Wine
# program at a time in a prefix: each test ends every program in its own).
desktop_failed=()
declare -A desktop_pids
for test in release sound_server web; do
  rm -rf "$build/wine-prefix-$test"
  cp -a "$build/wine-prefix" "$build/wine-prefix-$test"
  WINEPREFIX=$build/wine-prefix-$test bash "tests/desktop/windows/$test.sh" \
    "$unzipped/Quillmoor-$version-win64" "$build" >"$build/desktop-$test.log" 2>&1 &
  desktop_pids[$test]=$!
done
for test in release sound_server web; do
  wait "${desktop_pids[$test]}" || desktop_failed+=("$test")
  echo "--- tests/desktop/windows/$test.sh:"
  cat "$build/desktop-$test.log"
  rm -rf "$build/wine-prefix-$test"
done
[ ${#desktop_failed[@]} -eq 0 ] ||
  { echo "test-windows: FAILED: the desktop test(s) ${desktop_failed[*]}" >&2; exit 1; }

echo "Windows stage: build $((built - started)) s, tests $((tested - built)) s," \
  "release on the desktop $((SECONDS - tested)) s"
