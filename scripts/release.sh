#!/usr/bin/env bash
# Makes the release of the version in VERSION into dist/: the Windows zip
# (scripts/build-windows.sh), the Debian package (scripts/build-deb.sh) and SHA256SUMS
# for the two. Both are made from the files of this tree, with every time stamp the last
# commit's: built again from the same commit, they come out byte for byte the same
# (scripts/check-reproducible.sh shows it). Quick when the Windows libraries are built
# already (their cache, see scripts/windows/deps.sh). Run on Debian 12 (where releases
# are made; on 13 it makes that release's package) as root or with
# sudo at hand (both builds install what they need).
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
source scripts/release-env.sh

if [ -n "$(git status --porcelain --untracked-files=no 2>/dev/null)" ]; then
  echo "release: the tracked files differ from the last commit: this release is not" \
    "that commit's" >&2
fi

bash scripts/build-windows.sh
bash scripts/build-deb.sh

files=("Quillmoor-$QUILLMOOR_VERSION-win64.zip"
  "quillmoor_${QUILLMOOR_VERSION}_$(dpkg-architecture -qDEB_HOST_ARCH).deb")
(cd dist && sha256sum "${files[@]}" >SHA256SUMS)
echo "release $QUILLMOOR_VERSION of $(git log -1 --format=%h 2>/dev/null || echo '(no commit)'), in dist/:"
cat dist/SHA256SUMS
