#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the JACK tests of a 64-bit ARM build (make test-arm64-jack) against an
# arm64 jackd, all under qemu-aarch64: scripts/test_arm64_jack.sh BUILD UNPACKED
# (UNPACKED: where scripts/deps.sh arm64 unpacked jackd2:arm64).
#
# The machine's own jackd cannot serve arm64 clients: JACK's metadata
# database (Berkeley DB, in /dev/shm) refuses a client built for another
# machine ("Build signature doesn't match environment"), and the database is
# shared by every JACK server of the machine. So the tests run in a mount
# namespace of their own with a /dev/shm of their own (root is needed), where
# the CTest fixture's jackd is the arm64 one.
set -euo pipefail
build=$(cd "${1:?usage: scripts/test_arm64_jack.sh BUILD UNPACKED}" && pwd)
unpacked=$(cd "${2:?usage: scripts/test_arm64_jack.sh BUILD UNPACKED}" && pwd)
if [ "${KORU_ARM64_JACK_NAMESPACE:-}" != 1 ]; then
  [ "$(id -u)" -eq 0 ] || { echo "test-arm64-jack: needs root (a mount namespace of its own)" >&2; exit 1; }
  exec env KORU_ARM64_JACK_NAMESPACE=1 unshare -m --propagation private "$0" "$@"
fi
mount -t tmpfs koru-arm64-shm /dev/shm
wrappers=$(mktemp -d)
trap 'rm -rf "$wrappers"' EXIT
arch=aarch64-linux-gnu
libraries=/usr/$arch/lib:/lib/$arch:/usr/lib/$arch:$unpacked/usr/lib/$arch
# Named jackd (argv[0]), so that the fixture knows its server by its
# command line and ends it with SIGTERM when the run ends.
cat >"$wrappers/jackd" <<WRAPPER
#!/bin/bash
exec -a jackd qemu-aarch64 -L /usr/$arch -E LD_LIBRARY_PATH=$libraries \
  -E JACK_DRIVER_DIR=$unpacked/usr/lib/$arch/jack $unpacked/usr/bin/jackd "\$@"
WRAPPER
chmod +x "$wrappers/jackd"
cd "$build"
PATH=$wrappers:$PATH ctest --output-on-failure -L jack -R '^(support|midi|platform)\.' -E '_NOT_BUILT$'
