# SPDX-License-Identifier: GPL-3.0-or-later
# Hardening of release builds (Release, RelWithDebInfo, MinSizeRel): fortified
# libc calls, stack protection, and a GOT made read-only before main runs.
# The distribution's own flags (dpkg-buildflags, which `make deb` passes in
# CMAKE_<LANG>_FLAGS) come first; a _FORTIFY_SOURCE they set already stays.
# Sanitized trees are left alone: AddressSanitizer replaces the checked calls.
# KORU_HARDENED tells the package test whether to expect it.
set(koru_hardened_configs Release RelWithDebInfo MinSizeRel)
set(KORU_HARDENED OFF)
if(CMAKE_BUILD_TYPE IN_LIST koru_hardened_configs AND NOT KORU_SANITIZE)
  set(KORU_HARDENED ON)
  if(NOT "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS}" MATCHES "_FORTIFY_SOURCE")
    add_compile_definitions(_FORTIFY_SOURCE=2)
  endif()
  add_compile_options(-fstack-protector-strong)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
