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
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
DEB_BUILD ?= build-deb
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# The nested makes of the CMake build do not name every folder they enter.
MAKEFLAGS += --no-print-directory

# What each command needs built; make build and make test build everything.
RUN_TARGETS = koru make_initial_bank
DIST_TARGETS = koru koru_install koru_uninstall make_initial_bank
BENCH_TARGETS = benchmarks

# Builds the given targets, showing the compiler's output only on failure.
quiet_build = @scripts/build_quietly.sh $(BUILD) $(JOBS)

.PHONY: deps configure build run test sanitize bench dist deb screenshots clean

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

screenshots: configure
	$(quiet_build) koru
	@scripts/screenshots.sh $(BUILD)

clean:
	rm -rf $(BUILD) build-* dist
