#!/usr/bin/env bash
# Fails when an .exe or .dll in the release zip imports a DLL that is neither in the zip
# nor part of Windows itself (the release must start with nothing else installed: no
# MinGW runtime, no SDL2.dll), and when the zip ships a DLL that nothing in it imports.
# Argument: the zip.
set -euo pipefail
zip_file=$1
here=$(dirname "$0")

# DLLs every Windows 10/11 has (lower case), and the api-set contract DLLs Windows
# resolves itself (api-ms-win-*, ext-ms-win-*).
system_dlls=$(grep -v '^#' "$here/windows-system-dlls.txt" | tr 'A-Z' 'a-z')

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$zip_file" -d "$work"

mapfile -t binaries < <(find "$work" -type f \( -iname '*.exe' -o -iname '*.dll' \) | LC_ALL=C sort)
[ ${#binaries[@]} -gt 0 ] || { echo "check-imports: no .exe or .dll in $zip_file" >&2; exit 1; }
shipped=$(for b in "${binaries[@]}"; do basename "$b"; done | tr 'A-Z' 'a-z')

bad=0
all_imports=
for binary in "${binaries[@]}"; do
  imports=$(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z')
  [ -n "$imports" ] || { echo "check-imports: no import table read from $binary" >&2; exit 1; }
  all_imports+="$imports"$'\n'
  for dll in $imports; do
    if grep -qxF "$dll" <<<"$system_dlls" || grep -qxF "$dll" <<<"$shipped" ||
      [[ $dll == api-ms-win-* || $dll == ext-ms-win-* ]]; then
      continue
    fi
    echo "check-imports: ${binary#"$work"/} imports $dll, which is neither in the zip nor part of Windows" >&2
    bad=1
  done
  echo "check-imports: ${binary#"$work"/}: $(echo $imports)"
done
for dll in $shipped; do
  [[ $dll == *.dll ]] || continue
  grep -qxF "$dll" <<<"$all_imports" ||
    { echo "check-imports: the zip ships $dll, which nothing in it imports" >&2; bad=1; }
done
exit $bad
