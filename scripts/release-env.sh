# What every package of a release shares. Source it from the repository's root; it sets
#   QUILLMOOR_VERSION   the version, from VERSION (the one place it is set)
#   SOURCE_DATE_EPOCH   (exported) the time of the last commit, unless already set: every
#                       time stamp in the packages is this one, so that a build from the
#                       same commit gives the same bytes
#   QUILLMOOR_DEBIAN    the release of this machine, e.g. "Debian 13", whose packages the
#                       build takes its libraries from
QUILLMOOR_VERSION=$(head -n1 VERSION)
[[ $QUILLMOOR_VERSION =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || {
  echo "VERSION holds '$QUILLMOOR_VERSION': give it as MAJOR.MINOR.PATCH" >&2
  exit 1
}
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) || SOURCE_DATE_EPOCH=
  [ -n "$SOURCE_DATE_EPOCH" ] || {
    echo "not a git checkout: set SOURCE_DATE_EPOCH to the release's time (seconds since 1970)" >&2
    exit 1
  }
fi
export SOURCE_DATE_EPOCH
QUILLMOOR_DEBIAN="Debian $(. /etc/os-release && echo "${VERSION_ID:-$VERSION_CODENAME}")"
