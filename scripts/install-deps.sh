#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Quillmoor need.
# Run as root on Debian 12 or 13. Quick when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang-format
  # the fuzz build: clang with libFuzzer and its sanitizer runtimes (libclang-rt-dev is
  # the runtime of the release's default clang, as clang is the compiler)
  clang libclang-rt-dev
  libsdl2-dev libfreetype-dev libfontconfig-dev libmpg123-dev libstb-dev
  # the web interface's server and the network screen's QR codes
  libmicrohttpd-dev libqrencode-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # zbarimg, to read the network screen's QR codes back in the tests
  zbar-tools
  # data pack tools and sources
  lame python3 python3-fonttools fonts-motoya-l-maruberi fonts-dseg fonts-dejavu-core
  # desktop tests
  xvfb xdotool x11-utils imagemagick openbox
  # the web interface's tests: a real browser, HTTP from the shell, a second host in a
  # network namespace; the pages' desktop test drives the browser over its DevTools
  # protocol and reads the screenshots' pixels
  chromium curl iproute2 python3-websocket python3-pil
  # the desktop test with an input method: IBus on a D-Bus session, our engine in Python
  ibus dbus-x11 python3-gi gir1.2-ibus-1.0
  # the desktop test on real sound servers: PulseAudio and PipeWire, their tools, and
  # NumPy to find the sounds in what reached the output; libpulse's headers for the
  # kit's question to the server (it loads libpulse only where it is installed)
  pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber dbus-daemon python3-numpy
  libpulse-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
