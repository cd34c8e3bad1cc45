# Install rules in the GNUInstallDirs layout, and the Debian package that
# `make deb` builds with CPack (dependencies computed by dpkg-shlibdeps).
# Included by the top-level CMakeLists.txt once every target exists.
#
#   bin/                       koru, koru-headless (a link to koru), banknarrow, bankwiden
#   lib/koru/                  koru's own libraries (found through RUNPATH)
#   share/applications/        koru.desktop
#   share/icons/hicolor/...    koru.svg (the installation medium's icon)
#   share/koru/                koru.html (the help), KORU.PBK (an example bank)
#   lib/systemd/user/          koru.service (headless, not enabled)
#   share/doc/koru/            README.md
#
# DESTDIR is honoured as cmake --install always does.
set(koru_package_dir ${CMAKE_CURRENT_LIST_DIR})

install(TARGETS banknarrow bankwiden RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS korufiles koruplatform livefilter LIBRARY DESTINATION ${KORU_INSTALL_LIBDIR})
# The libraries find each other beside themselves.
set_target_properties(korufiles koruplatform livefilter PROPERTIES INSTALL_RPATH "$ORIGIN")
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(TARGET koru)
  install(TARGETS koru RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The link, installed as a link: started by that name KORU runs headless.
  install(FILES $<TARGET_FILE_DIR:koru>/koru-headless DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/app/help/koru.html DESTINATION ${KORU_INSTALL_DATADIR})
  install(FILES ${koru_package_dir}/koru.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/install/medium/koru.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${koru_package_dir}/koru.service DESTINATION lib/systemd/user)
endif()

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
set(CPACK_PACKAGE_CONTACT "KORU maintainers <koru@localhost>")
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
include(CPack)
