#!/usr/bin/env bash
# Shows that the release is reproducible: makes it (scripts/release.sh) in this tree and
# again in a fresh clone of the last commit in another folder (build-repro/src: another
# path, other build folders; the Windows libraries' cache is shared), and compares the
# two dist/ folders byte for byte. The tracked files must be those of the last commit.
# Prints both SHA256SUMS; exit code 1 when a file differs.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
root=$PWD

[ -z "$(git status --porcelain --untracked-files=no)" ] || {
  echo "check-reproducible: commit your changes first: the release must be the last commit's" >&2
  exit 1
}
bash scripts/release.sh

clone=$root/build-repro/src
rm -rf "$clone"
mkdir -p "$(dirname "$clone")"
git clone -q --no-hardlinks "$root" "$clone"
git -C "$clone" checkout -q "$(git rev-parse HEAD)"
bash "$clone/scripts/release.sh"

echo "check-reproducible: this tree:"
sed 's/^/  /' dist/SHA256SUMS
echo "check-reproducible: a clone in $clone:"
sed 's/^/  /' "$clone/dist/SHA256SUMS"
status=0
while read -r _ file; do
  if cmp -s "dist/$file" "$clone/dist/$file"; then
    echo "check-reproducible: $file: the same bytes"
  else
    echo "check-reproducible: $file differs (first differences: $(cmp -l "dist/$file" \
      "$clone/dist/$file" 2>&1 | head -n3 | tr '\n' ' '))" >&2
    status=1
  fi
done <dist/SHA256SUMS
exit $status
