#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the build and the tests need, if any is missing.
# QEMU, Debian's kernel and busybox make the guest in which the ALSA tests
# run on a real sequencer (tests/support/alsa_guest).
#   scripts/deps.sh                  the machine's own build
#   scripts/deps.sh arm64 UNPACKED   also the cross build for 64-bit ARM: the
#     cross toolchain, qemu-user and the arm64 libraries (multiarch; the
#     architecture is added first), and in UNPACKED the arm64 packages that
#     cannot be installed beside the machine's own (liblo, jackd), unpacked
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
arm64_packages=(
  crossbuild-essential-arm64 qemu-user qt6-base-dev-tools
  qt6-base-dev:arm64 libgl-dev:arm64 libasound2-dev:arm64 libjack-jackd2-dev:arm64
  libmspack-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64 libbenchmark-dev:arm64
)
# liblo-dev:arm64 would take the place of the machine's liblo-dev, and
# jackd2:arm64 (the server for make test-arm64-jack) that of jackd2.
arm64_unpacked=(liblo7:arm64 liblo-dev:arm64 jackd2:arm64)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    echo "Run this as root: $*" >&2
    return 1
  fi
}

# Installs those of the packages given that are missing.
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if ! as_root apt-get update -q || ! as_root apt-get install -y --no-install-recommends "${missing[@]}"; then
    echo "Could not install the packages. Run this as root:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
}

install_missing "${packages[@]}"
[ "${1:-}" = arm64 ] || exit 0

unpacked=${2:?usage: scripts/deps.sh arm64 UNPACKED}
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  echo "Adding the architecture arm64"
  as_root dpkg --add-architecture arm64
  as_root apt-get update -q
fi
install_missing "${arm64_packages[@]}"

# The unpacked packages, with their pkg-config files pointing at where they
# lie and their control files (DEBIAN/) for the package's dependencies.
[ "$(cat "$unpacked/done" 2>/dev/null)" = "${arm64_unpacked[*]}" ] && exit 0
rm -rf "$unpacked"
mkdir -p "$unpacked/DEBIAN"
unpacked=$(cd "$unpacked" && pwd)
downloads=$(mktemp -d)
trap 'rm -rf "$downloads"' EXIT
chmod 755 "$downloads"
if ! (cd "$downloads" && apt-get download -q "${arm64_unpacked[@]}" >"$downloads/log" 2>&1); then
  cat "$downloads/log" >&2
  echo "Could not download ${arm64_unpacked[*]}" >&2
  exit 1
fi
for package in "$downloads"/*.deb; do
  dpkg-deb -x "$package" "$unpacked"
  control=$downloads/control-$(basename "$package")
  dpkg-deb -e "$package" "$control"
  for file in shlibs symbols; do
    [ -f "$control/$file" ] && cat "$control/$file" >>"$unpacked/DEBIAN/$file"
  done
done
sed -i "s|^prefix=.*|prefix=$unpacked/usr|" "$unpacked"/usr/lib/aarch64-linux-gnu/pkgconfig/*.pc
echo "${arm64_unpacked[*]}" >"$unpacked/done"
