# SPDX-License-Identifier: GPL-3.0-or-later
# Cross build for 64-bit ARM (a Raspberry Pi or another aarch64 board) with
# Debian's cross toolchain (crossbuild-essential-arm64) and the arm64
# packages of the libraries installed beside the machine's own (multiarch):
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#
# Qt's code generators (moc, rcc, uic) are the machine's own: Debian's
# qt6-base-dev-tools, which the arm64 Qt packages name for that. Libraries
# that cannot be installed for both architectures at once (liblo) are
# unpacked from their arm64 packages into KORU_ARM64_PREFIX (scripts/deps.sh
# arm64 does that). Test programs run under qemu-aarch64 (qemu-user), with
# the arm64 libraries' paths given explicitly, as no binfmt registration is
# needed.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Where scripts/deps.sh arm64 unpacked what is not installed (its usr/).
set(KORU_ARM64_PREFIX "${CMAKE_BINARY_DIR}/unpacked/usr" CACHE PATH
    "Folder (a usr/) of arm64 libraries unpacked beside the installed ones")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KORU_ARM64_PREFIX)

# Headers, libraries and CMake packages of the target only; programs of the
# machine (moc, pkg-config, the code generators) from the machine.
set(CMAKE_FIND_ROOT_PATH / "${KORU_ARM64_PREFIX}/..")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The machine's Qt, for the code generators of a cross-built Qt project.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

# pkg-config finds the arm64 .pc files only, the unpacked ones too.
set(ENV{PKG_CONFIG_LIBDIR}
    "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig:${KORU_ARM64_PREFIX}/lib/aarch64-linux-gnu/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Programs of the build run on the machine through qemu-user: the dynamic
# loader and C library of the cross toolchain, then the arm64 libraries.
set(KORU_ARM64_LIBRARY_PATH
    "/usr/aarch64-linux-gnu/lib:/lib/aarch64-linux-gnu:/usr/lib/aarch64-linux-gnu:${KORU_ARM64_PREFIX}/lib/aarch64-linux-gnu")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu -E
    "LD_LIBRARY_PATH=${KORU_ARM64_LIBRARY_PATH}")

# make deb-arm64: the package is for arm64 (CPack asks dpkg otherwise, which
# names the machine's own architecture).
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
