# What `cmake --install` puts where, and the Debian package made from it
# (`cpack -G DEB` in the build folder, or the `package` target).
#
#   bin/nimbrel, bin/nimbrelctl                  the programs
#   share/nimbrel/                               the product data
#   lib/udev/rules.d/70-nimbrel.rules            hidraw access for the configured devices
#   share/applications/org.nimbrel.Nimbrel.desktop
#   share/metainfo/org.nimbrel.Nimbrel.metainfo.xml
#   share/icons/hicolor/<n>x<n>/apps/nimbrel.png, scalable/apps/nimbrel.svg
#   share/man/man1/nimbrel.1, nimbrelctl.1
#   share/bash-completion/completions/nimbrelctl
#
# udev reads rules from /usr/lib/udev/rules.d and /usr/local/lib/udev/rules.d,
# so the rule's place follows the prefix for both /usr and /usr/local.

set(NIMBREL_APP_ID org.nimbrel.Nimbrel)

install(DIRECTORY data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/nimbrel
        PATTERN "70-nimbrel.rules" EXCLUDE PATTERN "*.desktop" EXCLUDE)
install(FILES data/70-nimbrel.rules DESTINATION lib/udev/rules.d)
install(FILES desktop/${NIMBREL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES desktop/${NIMBREL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY desktop/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES desktop/man/nimbrel.1 desktop/man/nimbrelctl.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES desktop/completion/nimbrelctl DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# ---- the Debian package ----
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nimbrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Nimbrel developers <maintainers@nimbrel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configure gaming mice, keyboards and mouse pads")
set(CPACK_PACKAGE_DESCRIPTION
    "Nimbrel sets up a family of USB gaming peripherals (a mouse, two keyboard families and a lighted\n"
    "mouse pad): button and key assignments, macros, DPI levels, report rate, lighting and profiles,\n"
    "in a window with a tray icon (nimbrel) and on the command line (nimbrelctl). A udev rule gives\n"
    "the user at the seat access to the devices.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the programs link come from dpkg-shlibdeps; udev
# applies the rule, the schemas carry the desktop's pointer settings.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "udev")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gsettings-desktop-schemas")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CMAKE_SOURCE_DIR}/desktop/debian/postinst;${CMAKE_SOURCE_DIR}/desktop/debian/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
