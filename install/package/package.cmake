# SPDX-License-Identifier: GPL-3.0-or-later
# Install rules in the GNUInstallDirs layout, and the Debian package that
# `make deb` builds with CPack (dependencies computed by dpkg-shlibdeps).
# Included by the top-level CMakeLists.txt once every target exists.
#
#   bin/                       koru, koru-headless (a link to koru), banknarrow, bankwiden
#   lib/koru/                  koru's own libraries (found through RUNPATH)
#   share/applications/        koru.desktop
#   share/icons/hicolor/...    koru.svg (the installation medium's icon) and
#                              PNG renderings of it, 16 to 256 pixels
#   share/metainfo/            the AppStream metainfo (software centres)
#   share/man/man1/            the manual pages, compressed
#   share/koru/                KORU.PBK (an example bank)
#   share/doc/koru/            koru.html (the help), README.md, copyright,
#                              changelog.gz
#   share/lintian/overrides/   koru (the package only)
#   lib/systemd/user/          koru.service (headless, not enabled)
#
# DESTDIR is honoured as cmake --install always does; --strip strips as the
# package does.
set(koru_package_dir ${CMAKE_CURRENT_LIST_DIR})
# Installing and packing take the tree as it was built (make deb and the
# package test build it first): CPack's preinstall step then does not walk
# every target of the tree again, which took longer than the packing.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS banknarrow bankwiden RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS korufiles koruplatform livefilter LIBRARY DESTINATION ${KORU_INSTALL_LIBDIR})
# The libraries find each other beside themselves.
set_target_properties(korufiles koruplatform livefilter PROPERTIES INSTALL_RPATH "$ORIGIN")
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${koru_package_dir}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The maintainer of the package and the project's web address, settings of
# the build for whoever packages KORU.
set(KORU_MAINTAINER "KORU Maintainers <maintainers@koru.example.org>"
    CACHE STRING "The package's maintainer: Name <address>")
set(KORU_HOMEPAGE "https://koru.example.org"
    CACHE STRING "The project's web address (the screenshots of the metainfo are under it)")
# The AppStream id: reverse DNS of the project's address.
set(KORU_APPSTREAM_ID org.example.koru)

# What the package carries beside the programs, made at build time: the
# Debian changelog from CHANGELOG.md, the manual pages compressed, the
# metainfo, and the icon's PNG sizes.
set(koru_share ${CMAKE_BINARY_DIR}/share)
set(koru_changelog ${koru_share}/changelog.gz)
add_custom_command(OUTPUT ${koru_changelog}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${koru_share}
                   COMMAND ${koru_package_dir}/debian_changelog.sh ${PROJECT_SOURCE_DIR}/CHANGELOG.md
                           ${PROJECT_NAME} ${PROJECT_VERSION} ${KORU_MAINTAINER} ${koru_changelog}
                   DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${koru_package_dir}/debian_changelog.sh
                   COMMENT "Writing the Debian changelog from CHANGELOG.md" VERBATIM)
set(koru_package_files ${koru_changelog})
install(FILES ${koru_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(koru_manual_pages banknarrow bankwiden)
if(TARGET koru)
  list(APPEND koru_manual_pages koru)
endif()
foreach(page IN LISTS koru_manual_pages)
  set(compressed ${koru_share}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${compressed}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${koru_share}/man
                     COMMAND sh -c "gzip -9n <\"$0\" >\"$1\"" ${koru_package_dir}/man/${page}.1 ${compressed}
                     DEPENDS ${koru_package_dir}/man/${page}.1 VERBATIM)
  list(APPEND koru_package_files ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

if(TARGET koru)
  install(TARGETS koru RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The link, installed as a link: started by that name KORU runs headless.
  install(FILES $<TARGET_FILE_DIR:koru>/koru-headless DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Its manual page is koru's.
  file(MAKE_DIRECTORY ${koru_share}/man)
  file(CREATE_LINK koru.1.gz ${koru_share}/man/koru-headless.1.gz SYMBOLIC)
  install(FILES ${koru_share}/man/koru-headless.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/app/help/koru.html DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${koru_package_dir}/koru.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/install/medium/koru.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${koru_package_dir}/koru.service DESTINATION lib/systemd/user)
  install(FILES ${koru_package_dir}/koru.lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME koru)

  set(koru_metainfo ${koru_share}/${KORU_APPSTREAM_ID}.metainfo.xml)
  configure_file(${koru_package_dir}/koru.metainfo.xml.in ${koru_metainfo} @ONLY)
  install(FILES ${koru_metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  find_program(KORU_RSVG_CONVERT rsvg-convert)
  if(KORU_RSVG_CONVERT)
    foreach(size 16 22 24 32 48 64 128 256)
      set(icon ${koru_share}/icons/${size}x${size}/koru.png)
      add_custom_command(OUTPUT ${icon}
                         COMMAND ${CMAKE_COMMAND} -E make_directory ${koru_share}/icons/${size}x${size}
                         COMMAND ${KORU_RSVG_CONVERT} -w ${size} -h ${size} -o ${icon}
                                 ${PROJECT_SOURCE_DIR}/install/medium/koru.svg
                         DEPENDS ${PROJECT_SOURCE_DIR}/install/medium/koru.svg VERBATIM)
      list(APPEND koru_package_files ${icon})
      install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
  else()
    message(WARNING "rsvg-convert missing: the PNG icons are left out (make deps)")
  endif()
endif()
add_custom_target(koru_package_files ALL DEPENDS ${koru_package_files})

# The example bank, written by KORU's own record code.
set(koru_example_bank ${CMAKE_BINARY_DIR}/share/KORU.PBK)
add_custom_command(OUTPUT ${koru_example_bank}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/share
                   COMMAND make_initial_bank ${koru_example_bank}
                   DEPENDS make_initial_bank
                   COMMENT "Writing the example patchbank")
add_custom_target(koru_example_bank ALL DEPENDS ${koru_example_bank})
install(FILES ${koru_example_bank} DESTINATION ${KORU_INSTALL_DATADIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME koru)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${KORU_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KORU_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "MIDI master-keyboard controller")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "KORU stands between one master keyboard and up to 16 MIDI outputs and turns\n"
    "every incoming message, in real time, into zero or more outgoing messages by\n"
    "the live patch: zones and layers with key ranges, shifts, velocity rules and\n"
    "controller renaming, program changes, panic and a playlist stepped from the\n"
    "keyboard. It speaks ALSA and JACK, runs in NSM sessions and, with --headless,\n"
    "on a machine without a display.")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "jackd2")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# KORU's libraries are private (lib/koru, found through RUNPATH), so the
# package has no maintainer scripts: scripts/deb.sh takes out the ldconfig
# calls CPack writes for any library below usr/lib.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
