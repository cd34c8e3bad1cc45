#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the build and the tests need, if any is missing.
# QEMU, Debian's kernel and busybox make the guest in which the ALSA tests
# run on a real sequencer (tests/support/alsa_guest).
set -euo pipefail
packages=(
  cmake g++ make pkg-config
  qt6-base-dev libgl-dev
  libasound2-dev libjack-jackd2-dev jackd2
  libmspack-dev mscompress
  liblo-dev dpkg-dev
  libgtest-dev libgmock-dev libbenchmark-dev valgrind
  desktop-file-utils xvfb xauth python3-gi
  lintian appstream librsvg2-bin man-db file
  openbox xdotool x11-utils
  qemu-system-x86 linux-image-amd64 busybox-static xz-utils cpio
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
command=(apt-get install -y --no-install-recommends "${missing[@]}")
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    command=(sudo "${command[@]}")
  else
    echo "Missing packages. Install them as root with:" >&2
    echo "  apt-get update && ${command[*]}" >&2
    exit 1
  fi
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive

if [ "${command[0]}" = sudo ]; then sudo apt-get update -q; else apt-get update -q; fi
if ! "${command[@]}"; then
  echo "Could not install the packages. Run this as root:" >&2
  echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
