#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the tests that need the ALSA sequencer in the ALSA test guest, one
# boot for all of them, and keeps what each one printed and its exit status:
#   run_guest.sh GUEST RUN LIST
# GUEST is the folder make_guest.sh filled; LIST has one test a line:
# NAME, a tab, the command (a shell command line). RUN gets, per test,
# NAME.log and NAME.status, the guest's console log console.log, and
# reason when the tests could not run at all (then they are skipped).
# The guest: QEMU's own emulation (TCG), Debian's kernel, the host's root
# file system read-only over 9p under a tmpfs overlay, RUN writable over 9p
# at its own path, and modules snd-hrtimer, snd-seq, snd-seq-dummy and
# snd-virmidi (a virtual MIDI card: a port behind a rawmidi buffer).
# Where no guest can be made but the machine has a sequencer, the tests run
# on the machine itself.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
guest=${1:?usage: run_guest.sh GUEST RUN LIST}
run=${2:?usage: run_guest.sh GUEST RUN LIST}
list=${3:?usage: run_guest.sh GUEST RUN LIST}
# A safety net only: the run takes some 15 s.
limit=${KORU_ALSA_GUEST_LIMIT:-300}
rm -rf "$run"
mkdir -p "$run"
run=$(cd "$run" && pwd)
cp "$list" "$run/list"

skip() {
  echo "$*" >"$run/reason"
  echo "ALSA tests skipped: $*"
  exit 0
}
case $run in *[[:space:]]*) skip "the build folder's path has blanks, which the guest's command line cannot carry" ;; esac

if [ -f "$guest/reason" ] || [ ! -f "$guest/initramfs" ]; then
  reason=$(cat "$guest/reason" 2>/dev/null || echo "the ALSA test guest is not built")
  if [ -c /dev/snd/seq ]; then
    echo "No ALSA test guest ($reason); the tests run on this machine's sequencer."
    KORU_RUN=$run sh "$here/guest_session.sh" host
    exit 0
  fi
  skip "no ALSA sequencer (/dev/snd/seq) on this machine, and $reason"
fi

cp "$here/guest_session.sh" "$run/session.sh"
start=$(date +%s%N)
timeout -s TERM "$limit" qemu-system-x86_64 \
  -accel tcg -cpu max -smp "${KORU_ALSA_GUEST_CPUS:-2}" -m 1024 \
  -M pc -nodefaults -no-user-config -display none -vga none -nic none -no-reboot \
  -serial "file:$run/console.log" -monitor none \
  -kernel "$guest/vmlinux" -initrd "$guest/initramfs" \
  -append "console=ttyS0 quiet panic=-1 koru_run=$run" \
  -fsdev local,id=root,path=/,security_model=none,readonly=on,multidevs=remap \
  -device virtio-9p-pci,fsdev=root,mount_tag=root \
  -fsdev "local,id=run,path=$run,security_model=none,multidevs=remap" \
  -device virtio-9p-pci,fsdev=run,mount_tag=run \
  >"$run/qemu.log" 2>&1
status=$?
tenths=$((($(date +%s%N) - start) / 100000000))
echo "The ALSA test guest ran $((tenths / 10)).$((tenths % 10)) s (console: $run/console.log)."
if [ ! -f "$run/done" ]; then
  [ $status -eq 124 ] && echo "The guest did not end within $limit s."
  cat "$run/qemu.log"
  tail -n 40 "$run/console.log"
  exit 1
fi
