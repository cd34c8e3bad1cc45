#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The ALSA test guest's session (process 1 once the guest's init has
# handed over; with the argument "host", a run on the machine itself):
# loads the sequencer's modules, runs each test of KORU_RUN/list with its
# output in NAME.log and its exit status in NAME.status, and ends the guest.
# The run's folder is the 9p share the host reads.
run=${KORU_RUN:-$(sed -n 's/.*koru_run=\([^ ]*\).*/\1/p' /proc/cmdline)}
where=${1:-guest}
if [ "$where" = guest ]; then
  export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
  export HOME=/tmp LANG=C.UTF-8
  # The overlay is writable already; a tmpfs of its own keeps /tmp empty
  # (unless the run itself lies there).
  case $run in /tmp/*) ;; *) mount -t tmpfs -o mode=1777 tmp /tmp ;; esac
  mkdir -p /dev/shm /dev/pts /run
  mount -t tmpfs -o mode=1777 shm /dev/shm
  mount -t devpts devpts /dev/pts
  mount -t tmpfs run /run
  ip link set lo up 2>/dev/null || busybox ip link set lo up 2>/dev/null
  modprobe -a snd-hrtimer snd-seq snd-seq-dummy snd-virmidi >"$run/modules.log" 2>&1
  [ -c /dev/snd/seq ] || echo "the guest's kernel has no sequencer (/dev/snd/seq) after modprobe" >"$run/reason"
fi
export TMPDIR=/tmp
if [ ! -f "$run/reason" ]; then
  tab=$(printf '\t')
  while IFS="$tab" read -r name command; do
    [ -n "$name" ] || continue
    echo "koru-guest: $name"
    (cd /tmp && timeout -s TERM 120 sh -c "$command") >"$run/$name.log" 2>&1 </dev/null
    echo $? >"$run/$name.status"
  done <"$run/list"
fi
: >"$run/done"
if [ "$where" = guest ]; then
  sync
  echo o >/proc/sysrq-trigger
  sleep 10
fi
