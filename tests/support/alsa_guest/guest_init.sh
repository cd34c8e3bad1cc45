#!/bin/busybox sh
# SPDX-License-Identifier: GPL-3.0-or-later
# init of the ALSA test guest (in its initramfs): loads the virtio, 9p and
# overlay modules, mounts the host's root file system (9p share "root",
# read-only) under a tmpfs overlay, mounts the run's folder (9p share
# "run", writable) where it stands on the host, and hands over to the
# run's session script there. The kernel's command line names the folder
# (koru_run=...); the host's busybox ends the guest when the session is done.
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
for module in $(cat /modules/order); do insmod "/modules/$module.ko"; done
stop() {
  echo "koru-guest: $*"
  echo o >/proc/sysrq-trigger
  sleep 10
}
options=trans=virtio,version=9p2000.L,msize=512000
mount -t 9p -o "$options,ro,cache=loose" root /lower || stop "the host's root file system cannot be mounted"
mount -t tmpfs -o size=50% upper /upper
mkdir -p /upper/data /upper/work
mount -t overlay -o lowerdir=/lower,upperdir=/upper/data,workdir=/upper/work overlay /newroot \
  || stop "no overlay on the host's root file system"
run=$(sed -n 's/.*koru_run=\([^ ]*\).*/\1/p' /proc/cmdline)
[ -n "$run" ] || stop "no koru_run= on the kernel's command line"
mkdir -p "/newroot$run"
mount -t 9p -o "$options" run "/newroot$run" || stop "the run's folder cannot be mounted"
mount --move /proc /newroot/proc
mount --move /sys /newroot/sys
mount --move /dev /newroot/dev
exec switch_root /newroot /bin/sh "$run/session.sh"
