#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every test through CTest. The JACK tests share one private server,
# which the CTest fixture starts and ends.
set -euo pipefail
build=$1
cd "$build"
ctest --output-on-failure -j "$(nproc)"
