#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the tree the Debian package is made from, as a distribution builds
# it: with the flags dpkg-buildflags gives (hardening included), without the
# tests and the benchmarks. scripts/deb_build.sh BUILD JOBS [CMAKE-OPTION]...
set -euo pipefail
build=${1:?usage: scripts/deb_build.sh BUILD JOBS [CMAKE-OPTION]...}
jobs=${2:?usage: scripts/deb_build.sh BUILD JOBS [CMAKE-OPTION]...}
shift 2
command -v dpkg-buildflags >/dev/null || { echo "deb: dpkg-buildflags is missing; run make deps" >&2; exit 1; }
export DEB_BUILD_MAINT_OPTIONS=${DEB_BUILD_MAINT_OPTIONS:-hardening=+all}
flag() { dpkg-buildflags --get "$1"; }
# CMake reads no CPPFLAGS: the preprocessor's flags go with the compilers'.
cmake -S "$(dirname "$0")/.." -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$(flag CFLAGS) $(flag CPPFLAGS)" \
  -DCMAKE_CXX_FLAGS="$(flag CXXFLAGS) $(flag CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flag LDFLAGS)" \
  -DCMAKE_SHARED_LINKER_FLAGS="$(flag LDFLAGS)" \
  -DCMAKE_MODULE_LINKER_FLAGS="$(flag LDFLAGS)" \
  -DKORU_WITH_TESTS=OFF -DKORU_WITH_BENCH=OFF "$@" >/dev/null
cmake --build "$build" -j "$jobs"
