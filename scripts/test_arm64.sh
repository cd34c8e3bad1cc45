#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the tests of a 64-bit ARM build (make test-arm64) through CTest: each
# test program runs under qemu-aarch64 (the build's emulator, see
# cmake/aarch64-linux-gnu.cmake). They are those labelled "emulated", less
# those that need the JACK server and the ThreadSanitizer ones, which do not
# run under qemu-user (AddressSanitizer does); make test-arm64 builds only
# the programs it runs, so the others stand as NOT_BUILT and are left out
# too.
set -euo pipefail
build=$1
cd "$build"
ctest --output-on-failure -j "$(nproc)" -L emulated -LE jack -E '_tsan$|_NOT_BUILT$'
