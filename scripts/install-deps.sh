#!/bin/sh
# Installs the Debian 12 packages that building, testing and benchmarking need, if missing.
set -eu

PACKAGES="
  cmake make g++ pkg-config clang-format
  qt6-base-dev qt6-qpa-plugins libgl-dev
  libgtest-dev libbenchmark-dev
  netpbm imagemagick fonts-dejavu-core
  xvfb xauth xclip xdotool x11-utils
  clang libclang-rt-14-dev
  hyperfine python3 python3-pil time
  desktop-file-utils man-db dpkg-dev file python3-xlib
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

echo "Installiere fehlende Pakete:$missing"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO=sudo
fi
$SUDO apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
