#!/usr/bin/env bash
# Fails, listing the files, when a C++ source of the program, the kit or the tests is not
# formatted as .clang-format says. Fix with: clang-format -i <file>
set -euo pipefail
cd "$(dirname "$0")/.."

format=clang-format
command -v clang-format-14 >/dev/null && format=clang-format-14
if ! command -v "$format" >/dev/null; then
  echo "clang-format is missing (scripts/install-deps.sh installs it)." >&2
  exit 1
fi

unformatted=()
while IFS= read -r -d '' file; do
  "$format" --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done < <(find app settings record widgets scenes kit tests -type f \
  \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 | sort -z)

if [ ${#unformatted[@]} -gt 0 ]; then
  echo "Not formatted with $format (.clang-format):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
echo "Format check: all C++ sources formatted."
