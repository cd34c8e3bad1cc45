#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the ALSA test guest from the installed Debian packages, cached in a
# folder of the build tree:
#   make_guest.sh FOLDER
# FOLDER/vmlinux    the kernel of linux-image-amd64, uncompressed: QEMU boots
#                   an ELF kernel through its PVH entry, seconds sooner than
#                   the compressed image (which is kept when it cannot be
#                   unpacked)
# FOLDER/initramfs  busybox (busybox-static) and the virtio, 9p and overlay
#                   modules of that kernel, with init (guest_init.sh)
# FOLDER/reason     instead, when no guest can be made: why
# Nothing is made again while the kernel, busybox and the scripts are the same.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:?usage: make_guest.sh FOLDER}
mkdir -p "$out"
out=$(cd "$out" && pwd)

give_up() {
  rm -f "$out/vmlinux" "$out/initramfs" "$out/stamp"
  echo "$*" >"$out/reason"
  exit 0
}

# The newest kernel whose image and modules are both installed.
version=""
for modules in $(ls -d /lib/modules/*/ 2>/dev/null | sort -V); do
  v=$(basename "$modules")
  [ -f "/boot/vmlinuz-$v" ] && [ -f "$modules/modules.dep" ] && version=$v
done
[ -n "$version" ] || give_up "no kernel for the ALSA test guest (install linux-image-amd64: make deps)"
busybox=$(command -v busybox || true)
[ -n "$busybox" ] && ! readelf -l "$busybox" 2>/dev/null | grep -q INTERP \
  || give_up "no static busybox for the ALSA test guest (install busybox-static: make deps)"
command -v qemu-system-x86_64 >/dev/null \
  || give_up "no qemu-system-x86_64 for the ALSA test guest (install qemu-system-x86: make deps)"

stamp="$version $(stat -c %Y:%s "/boot/vmlinuz-$version" "$busybox" "$here/make_guest.sh" "$here/guest_init.sh" | tr '\n' ' ')"
if [ -f "$out/stamp" ] && [ "$(cat "$out/stamp")" = "$stamp" ] && [ -f "$out/initramfs" ]; then exit 0; fi
rm -f "$out/reason" "$out/stamp"

# The uncompressed kernel: the payload of the compressed image starts at
# the first header of its compressor that unpacks into an ELF file.
image=/boot/vmlinuz-$version
kernel=$out/vmlinux
rm -f "$kernel"
unpack() { # MAGIC COMMAND...
  local magic=$1
  shift
  local at
  for at in $(grep -aboF "$(printf "$magic")" "$image" 2>/dev/null | cut -d: -f1 | head -3); do
    tail -c +"$((at + 1))" "$image" | "$@" >"$kernel.part" 2>/dev/null || true
    if [ "$(head -c 4 "$kernel.part" | od -An -c | tr -d ' ')" = '177ELF' ]; then
      mv "$kernel.part" "$kernel"
      return 0
    fi
  done
  rm -f "$kernel.part"
  return 1
}
unpack '\3757zXZ' xz -dc || unpack '\037\213\010' gzip -dc || unpack '(\265/\375' zstd -dc \
  || cp "$image" "$kernel"

# The initramfs: busybox, the modules init loads (in load order), init.
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{bin,dev,proc,sys,lower,upper,newroot,modules}
cp "$busybox" "$tree/bin/busybox"
cp "$here/guest_init.sh" "$tree/init"
chmod +x "$tree/init"
dep=/lib/modules/$version/modules.dep
declare -A loaded=()
order=()
add_module() { # path relative to the modules folder
  local path=$1 needs
  [ -n "${loaded[$path]:-}" ] && return 0
  loaded[$path]=1
  needs=$(grep -m1 "^$path:" "$dep" | cut -d: -f2)
  for need in $needs; do add_module "$need"; done
  order+=("$path")
}
for name in virtio_pci 9pnet_virtio 9p overlay; do
  path=$(grep -oE "^[^:]*/$name\.ko(\.[a-z]+)?:" "$dep" | head -1 | tr -d :)
  # Built into the kernel: nothing to load.
  [ -n "$path" ] && add_module "$path"
done
for path in "${order[@]}"; do
  name=$(basename "$path")
  case $name in
    *.ko.xz) xz -dc "/lib/modules/$version/$path" >"$tree/modules/${name%.xz}" ;;
    *.ko.zst) zstd -qdc "/lib/modules/$version/$path" >"$tree/modules/${name%.zst}" ;;
    *) cp "/lib/modules/$version/$path" "$tree/modules/$name" ;;
  esac
  echo "${name%.*}" | sed 's/\.ko$//' >>"$tree/modules/order"
done
(cd "$tree" && find . | cpio -o -H newc --quiet) | gzip -1 >"$out/initramfs.part"
mv "$out/initramfs.part" "$out/initramfs"
echo "$version" >"$out/version"
echo "$stamp" >"$out/stamp"
