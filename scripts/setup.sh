#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and ./run need. Idempotent: does
# nothing when every package is already there.
set -euo pipefail

PACKAGES=(build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-serialport-dev qt6-connectivity-dev qt6-charts-dev libqt6opengl6-dev
  qt6-svg-dev libgl-dev libxkbcommon-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libquazip1-qt6-dev zlib1g-dev libssl-dev ca-certificates libcpp-httplib-dev
  openssl xvfb xauth imagemagick fonts-dejavu-core
  clang libclang-rt-14-dev)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
