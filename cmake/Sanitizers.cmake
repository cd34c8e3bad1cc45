# SPDX-License-Identifier: GPL-3.0-or-later
# The one sanitizer mechanism of the build.
#
# KORU_SANITIZE=address builds every target of the tree under
# AddressSanitizer and UndefinedBehaviorSanitizer (`make sanitize` does so in
# a build folder of its own and runs every test there).
#
# A plain tree still runs a few tests under a sanitizer. They use variants of
# the libraries made here, from each library's own target, so no source is
# listed twice:
#
#   koru_sanitized_libraries(<kind> <library>...)
#
# makes <library>_<kind> for each library, in order (kind: asan for
# AddressSanitizer with UndefinedBehaviorSanitizer, tsan for
# ThreadSanitizer): a static library of the library's SOURCES with its include
# directories, definitions and options, linked to what the library links,
# where a library that already has a <kind> variant is replaced by it. The
# sanitizer's flags pass on to what links the variant, so a test program
# linking one is built and linked with the sanitizer too. In a tree built
# under KORU_SANITIZE=address an asan variant is the library itself, and tsan
# variants cannot be made (one program cannot hold both sanitizers):
# KORU_TSAN_TESTS says whether the ThreadSanitizer tests are built.
#
#   koru_tsan_test(<test> <program> <source>... SANITIZED <library>... LINK <library>...)
#
# builds a ThreadSanitizer test program from the sources, linked to the tsan
# variants of the SANITIZED libraries and to the LINK libraries as they are,
# and adds the test with the sanitizer's run options; in a tree without
# ThreadSanitizer it says that the test is left out.

set(KORU_SANITIZE "" CACHE STRING
    "Build the whole tree under sanitizers: empty (none) or address (AddressSanitizer and UndefinedBehaviorSanitizer)")
set_property(CACHE KORU_SANITIZE PROPERTY STRINGS "" address)

# Without the dynamic-type check (vptr): GCC 12 miscompiles it around a call
# through a pointer to member in a lambda that captured a polymorphic 'this'
# (the check reads 'this' from a register loaded on one branch only, and
# reports a null or wild object that the program never had).
set(KORU_SANITIZER_COMPILE_asan -fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
set(KORU_SANITIZER_LINK_asan -fsanitize=address,undefined)
set(KORU_SANITIZER_COMPILE_tsan -fsanitize=thread -fno-omit-frame-pointer)
set(KORU_SANITIZER_LINK_tsan -fsanitize=thread)

if(KORU_SANITIZE STREQUAL "address")
  add_compile_options(${KORU_SANITIZER_COMPILE_asan})
  add_link_options(${KORU_SANITIZER_LINK_asan})
  set(KORU_TSAN_TESTS OFF)
  message(STATUS "KORU_SANITIZE=address: the whole tree is built under AddressSanitizer and "
                 "UndefinedBehaviorSanitizer; the ThreadSanitizer tests are left out "
                 "(the two sanitizers cannot share a program)")
elseif(KORU_SANITIZE STREQUAL "")
  set(KORU_TSAN_TESTS ON)
else()
  message(FATAL_ERROR "KORU_SANITIZE=${KORU_SANITIZE}: empty or address")
endif()

function(koru_sanitized_libraries kind)
  if(NOT DEFINED KORU_SANITIZER_COMPILE_${kind})
    message(FATAL_ERROR "koru_sanitized_libraries: no sanitizer kind '${kind}' (asan or tsan)")
  endif()
  if(kind STREQUAL "tsan" AND NOT KORU_TSAN_TESTS)
    message(FATAL_ERROR "koru_sanitized_libraries: no tsan variants in this tree (KORU_TSAN_TESTS)")
  endif()
  foreach(library IN LISTS ARGN)
    set(variant ${library}_${kind})
    if(TARGET ${variant})
      continue()
    endif()
    if(kind STREQUAL "asan" AND KORU_SANITIZE STREQUAL "address")
      add_library(${variant} ALIAS ${library})
      continue()
    endif()

    get_target_property(sources ${library} SOURCES)
    get_target_property(folder ${library} SOURCE_DIR)
    list(TRANSFORM sources PREPEND "${folder}/" REGEX "^[^/$]")
    add_library(${variant} STATIC ${sources})
    get_target_property(automoc ${library} AUTOMOC)
    set_target_properties(${variant} PROPERTIES AUTOMOC "${automoc}")

    foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS)
      set_property(TARGET ${variant} PROPERTY ${property} "$<TARGET_PROPERTY:${library},${property}>")
      set_property(TARGET ${variant} PROPERTY INTERFACE_${property}
                   "$<TARGET_PROPERTY:${library},INTERFACE_${property}>")
    endforeach()
    target_compile_options(${variant} PUBLIC ${KORU_SANITIZER_COMPILE_${kind}})
    target_link_options(${variant} INTERFACE ${KORU_SANITIZER_LINK_${kind}})

    get_target_property(links ${library} LINK_LIBRARIES)
    if(links)
      foreach(link IN LISTS links)
        if(TARGET ${link}_${kind})
          target_link_libraries(${variant} PUBLIC ${link}_${kind})
        else()
          target_link_libraries(${variant} PUBLIC ${link})
        endif()
      endforeach()
    endif()
  endforeach()
endfunction()

function(koru_tsan_test test program)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SANITIZED;LINK")
  if(NOT KORU_TSAN_TESTS)
    message(STATUS "${test} left out: ThreadSanitizer does not build in this tree "
                   "(KORU_SANITIZE=${KORU_SANITIZE})")
    return()
  endif()
  koru_sanitized_libraries(tsan ${arg_SANITIZED})
  list(TRANSFORM arg_SANITIZED APPEND _tsan)
  add_executable(${program} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${program} PRIVATE ${arg_SANITIZED} ${arg_LINK})
  add_test(NAME ${test} COMMAND ${program})
  # A report fails the test with an exit status of its own.
  set_tests_properties(${test} PROPERTIES
                       ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1:exitcode=66:report_signal_unsafe=0")
endfunction()
