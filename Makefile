# SPDX-License-Identifier: GPL-3.0-or-later
# make run      - installs what is missing, builds the program and starts KORU
#                 in ~/.local/share/koru/run ($XDG_DATA_HOME/koru/run), beside
#                 the starter bank KORU.PBK; make clean leaves that folder
# make test     - installs what is missing, builds everything and runs every test
# make sanitize - the same in build-sanitize/, a tree of its own built under
#                 AddressSanitizer and UndefinedBehaviorSanitizer
# make bench    - builds and runs the benchmarks (optimised) and prints a table
# make dist     - makes the installation medium in dist/
# make deb      - builds the program in build-deb/ with the distribution's
#                 flags (dpkg-buildflags) and makes the Debian package in
#                 build-deb/deb/
# make arm64    - installs what the cross build needs and builds every target
#                 for 64-bit ARM (aarch64-linux-gnu) in build-arm64/
# make test-arm64 - builds there the test programs that need no window, no
#                 server and no child process and runs them under qemu-aarch64
# make test-arm64-jack - tries the JACK tests of those layers there too, on
#                 an arm64 jackd under qemu-aarch64 (root: a namespace of its own)
# make deb-arm64 - the Debian package for 64-bit ARM, in build-deb-arm64/deb/
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
DEB_BUILD ?= build-deb
ARM64_BUILD ?= build-arm64
ARM64_DEB_BUILD ?= build-deb-arm64
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# The nested makes of the CMake build do not name every folder they enter.
MAKEFLAGS += --no-print-directory

# What each command needs built; make build and make test build everything.
RUN_TARGETS = koru make_initial_bank
DIST_TARGETS = koru koru_install koru_uninstall make_initial_bank
BENCH_TARGETS = benchmarks
# The programs of the folders whose tests run under emulation (label
# "emulated" in tests/CMakeLists.txt), without their JACK and ThreadSanitizer
# ones; the engine's tests under ASan and UBSan run there too.
ARM64_TEST_TARGETS = test_engine test_engine_asan test_engine_concurrency test_files test_records \
  test_midi test_midi_load_stress test_document test_live test_nsm
# Those of the JACK tests of the same layers and their server fixture.
ARM64_JACK_TEST_TARGETS = koru_jack_fixture koru_jack_peer_tool test_support_jack test_midi_jack \
  test_midi_jack_restart test_platform_midi test_platform_jack_restart
# The arm64 packages that cannot be installed beside the machine's own are
# unpacked here (scripts/deps.sh arm64).
ARM64_UNPACKED = $(abspath $(ARM64_BUILD))/unpacked
ARM64_CMAKE_FLAGS = -DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/aarch64-linux-gnu.cmake) \
  -DKORU_ARM64_PREFIX=$(ARM64_UNPACKED)/usr

# Builds the given targets, showing the compiler's output only on failure.
quiet_build = @scripts/build_quietly.sh $(BUILD) $(JOBS)

.PHONY: deps configure build run test sanitize bench dist deb screenshots clean \
  deps-arm64 configure-arm64 arm64 test-arm64 test-arm64-jack deb-arm64

deps:
	@scripts/deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: configure
	$(quiet_build) $(RUN_TARGETS)
	@scripts/run.sh $(BUILD) $(ARGS)

test: build
	@scripts/test.sh $(BUILD)

sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -DKORU_SANITIZE=address $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@scripts/test.sh $(SANITIZE_BUILD)

bench: configure
	$(quiet_build) $(BENCH_TARGETS)
	@scripts/bench.sh $(BUILD)

dist: configure
	$(quiet_build) $(DIST_TARGETS)
	@scripts/dist.sh $(BUILD)

deb: deps
	@scripts/deb_build.sh $(DEB_BUILD) $(JOBS) $(CMAKE_FLAGS)
	@scripts/deb.sh $(DEB_BUILD)

deps-arm64: deps
	@scripts/deps.sh arm64 $(ARM64_UNPACKED)

configure-arm64: deps-arm64
	@cmake -S . -B $(ARM64_BUILD) $(ARM64_CMAKE_FLAGS) $(CMAKE_FLAGS) >/dev/null

arm64: configure-arm64
	@cmake --build $(ARM64_BUILD) -j $(JOBS)

test-arm64: configure-arm64
	@scripts/build_quietly.sh $(ARM64_BUILD) $(JOBS) $(ARM64_TEST_TARGETS)
	@scripts/test_arm64.sh $(ARM64_BUILD)

# Tried, not part of make test or CI: the JACK tests under emulation too.
test-arm64-jack: configure-arm64
	@scripts/build_quietly.sh $(ARM64_BUILD) $(JOBS) $(ARM64_JACK_TEST_TARGETS)
	@scripts/test_arm64_jack.sh $(ARM64_BUILD) $(ARM64_UNPACKED)

deb-arm64: deps-arm64
	@DEB_HOST_ARCH=arm64 scripts/deb_build.sh $(ARM64_DEB_BUILD) $(JOBS) $(ARM64_CMAKE_FLAGS) $(CMAKE_FLAGS)
	@DEB_HOST_ARCH=arm64 KORU_DEB_LIBRARIES=$(ARM64_UNPACKED) scripts/deb.sh $(ARM64_DEB_BUILD)

screenshots: configure
	$(quiet_build) koru
	@scripts/screenshots.sh $(BUILD)

clean:
	rm -rf $(BUILD) build-* dist
