#!/usr/bin/env bash
# The README's commands on Debian 13, from a Debian 12 machine: makes a Debian 13
# root with debootstrap from the archive this machine's apt uses, copies this tree into
# it (the files git tracks or would track, as they are now), and runs inside it, under
# chroot: scripts/install-deps.sh, the format check with Debian 13's clang-format, the
# build with warnings as errors, every ctest test (three jobs a core, as scripts/test.sh
# runs them) and scripts/test-deb.sh (the .deb built, installed, started as a new user,
# purged).
# Run as root (it asks sudo otherwise). On Debian 13 it has nothing to add: exit code 77.
#
# The root as debootstrap made it is cached in ~/.cache/quillmoor/debian13/ (or
# QUILLMOOR_DEBIAN13_CACHE), keyed by what makes it and made again after a week; each
# run works in a copy of it, removed at the end, so nothing one run installed or left
# reaches the next. The packages apt downloads are kept in the cache as well (apt checks
# each against the archive's signed index before it installs it). Logs end up in
# build-debian13/, and after a failure the tests' pictures and the package test's files.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
repo=$PWD
started=$SECONDS
log() { echo "test-debian13: [$((SECONDS - started))s] $*"; }

codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
suite=trixie
# On Debian 13 itself every other stage of scripts/test.sh has run on it: 77, skipped.
if [ "$codename" = "$suite" ]; then
  echo "test-debian13: this machine is Debian 13 ($suite): nothing to add" >&2
  exit 77
fi
# debootstrap, mount and chroot are root's work.
[ "$(id -u)" -eq 0 ] || exec sudo bash "$repo/scripts/test-debian13.sh" "$@"

include=ca-certificates,git
# Bumped when the way the root is made changes.
recipe=1
max_age_days=7

# debootstrap, and ip for the loopback of the tests' network namespace.
tools=()
command -v debootstrap >/dev/null || tools+=(debootstrap)
command -v ip >/dev/null || tools+=(iproute2)
if [ ${#tools[@]} -gt 0 ]; then
  apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
    --no-install-recommends "${tools[@]}"
fi

# The archive: the site of this machine's own release in its apt sources (not the
# security archive, which has no installer's suite).
mirror=$(apt-get indextargets --format '$(SITE) $(RELEASE)' 'Identifier: Packages' |
  awk -v release="$codename" '$2 == release { print $1; exit }')
[ -n "$mirror" ] || { echo "test-debian13: no apt source for $codename on this machine" >&2; exit 1; }

cache=${QUILLMOOR_DEBIAN13_CACHE:-$HOME/.cache/quillmoor/debian13}
key=$(echo "recipe $recipe $suite $mirror $include debootstrap" \
  "$(dpkg-query -W -f='${Version}' debootstrap)" | sha256sum | cut -c1-16)
pristine=$cache/root-$key
if [ -f "$pristine/.complete" ] &&
  [ -z "$(find "$pristine/.complete" -mtime -"$max_age_days")" ]; then
  log "the cached root is older than $max_age_days days: made again"
  rm -rf --one-file-system "$pristine"
fi
if [ ! -f "$pristine/.complete" ]; then
  log "making a Debian 13 ($suite) root from $mirror"
  mkdir -p "$cache"
  making=$(mktemp -d "$cache/making-XXXXXX")
  chmod 0755 "$making"  # a root's / (mktemp makes it 0700)
  debootstrap --variant=minbase --include="$include" "$suite" "$making" "$mirror" \
    >"$making.log" 2>&1 || { cat "$making.log" >&2; rm -rf --one-file-system "$making"; exit 1; }
  rm -f "$making.log"
  touch "$making/.complete"
  rm -rf --one-file-system "$pristine"
  mv "$making" "$pristine"
fi

out=$repo/build-debian13
rm -rf "$out"
mkdir -p "$out"
root=$(mktemp -d "$cache/run-XXXXXX")
chmod 0755 "$root"
mounted=()

# Ends what still runs inside the root (an X server, a D-Bus daemon), unmounts what was
# mounted, newest first, and removes the copy: but never while anything is mounted in it.
cleanup() {
  local status=$? pid target
  for pid in /proc/[0-9]*; do
    [ "$(readlink "$pid/root" 2>/dev/null)" = "$root" ] && kill -9 "${pid#/proc/}" 2>/dev/null
  done
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    target=${mounted[i]}
    umount "$target" 2>/dev/null || { sleep 1; umount "$target"; } ||
      { echo "test-debian13: could not unmount $target" >&2; status=1; }
  done
  if findmnt -rn -o TARGET | grep -qF "$root/"; then
    echo "test-debian13: still mounted under $root: left in place" >&2
    status=1
  else
    rm -rf --one-file-system "$root"
  fi
  exit $status
}
trap cleanup EXIT
trap 'exit 143' TERM INT

cp -a "$pristine/." "$root/"
rm -f "$root/.complete"
cp /etc/resolv.conf "$root/etc/resolv.conf"
bind() {  # bind FROM TARGET-IN-ROOT
  mkdir -p "$root$2"
  mount --bind "$1" "$root$2"
  mounted+=("$root$2")
  # Where / is shared (systemd's default) a bind joins its source's peer group: as a
  # slave, what is mounted or unmounted under it here does not reach the machine's own.
  mount --make-slave "$root$2"
}
for dir in /proc /sys /dev /dev/pts; do bind "$dir" "$dir"; done
mkdir -p "$cache/apt-archives-$suite"
bind "$cache/apt-archives-$suite" /var/cache/apt/archives

# This tree as it is, without what git ignores (builds, dist/); the time stamp of the
# packages is the last commit's, as on this machine.
tree=/root/quillmoor
mkdir -p "$root$tree"
git ls-files -z --cached --others --exclude-standard |
  tar -c --null --files-from=- --ignore-failed-read 2>/dev/null | tar -x -C "$root$tree"
source scripts/release-env.sh

# inside [--online] NAME COMMAND: runs COMMAND (a bash command line of ours) in the tree
# inside the root, with a clean environment, its output in build-debian13/NAME.log.
# Without --online it runs in a network namespace of its own, with only a loopback: a
# chroot shares the machine's abstract sockets, and with them the X servers' (an Xvfb
# started inside would take a display number that one outside holds, and the programs
# inside would reach that one).
inside() {
  local online=0
  if [ "$1" = --online ]; then
    online=1
    shift
  fi
  local name=$1 command=$2 begin=$SECONDS
  local run=(chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
    SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH"
    /bin/bash -c "set -euo pipefail; cd $tree; $command")
  [ $online -eq 1 ] || run=(unshare --net sh -c 'ip link set lo up && exec "$@"' sh "${run[@]}")
  if "${run[@]}" >"$out/$name.log" 2>&1; then
    log "$name: passed in $((SECONDS - begin)) s"
  else
    log "$name: FAILED after $((SECONDS - begin)) s; the end of $out/$name.log:"
    tail -n 60 "$out/$name.log" | sed 's/^/  /' >&2
    local kept
    for kept in build/test-artifacts build-deb/test-deb; do
      [ ! -d "$root$tree/$kept" ] || cp -r "$root$tree/$kept" "$out/"
    done
    return 1
  fi
}

log "Debian $(cat "$root/etc/debian_version") root ready in $root"
# What the package's build and test install for themselves (scripts/build-deb.sh,
# scripts/test-deb.sh), installed here while the root reaches the archive.
inside --online install 'bash scripts/install-deps.sh &&
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    dpkg-dev lintian desktop-file-utils man-db'
# Debian 13's clang-format, which formats some constructs otherwise than Debian 12's.
inside format 'bash scripts/check-format.sh'
inside build 'cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMOOR_WERROR=ON &&
  cmake --build build -j"$(nproc)"'
inside ctest 'QUILLMOOR_TEST_ARTIFACTS=$PWD/build/test-artifacts \
  ctest --test-dir build --output-on-failure -j"$(($(nproc) * 3))"'
inside debian-package 'bash scripts/test-deb.sh'
log "passed: install, format, build with warnings as errors, every test, the .deb"
