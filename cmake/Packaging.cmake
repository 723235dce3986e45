# Installing and packaging: `cmake --install <build> --prefix <dir>` lays the game out as
#   <dir>/bin/airtime, <dir>/bin/airtime-save
#   <dir>/share/airtime/content        (the tables and level files, plus what the build generates)
#   <dir>/share/applications/airtime.desktop and the icons under <dir>/share/icons/hicolor
# and the game finds its content from its own location (Resources::ContentDir). `cpack` in the
# build folder makes the Debian package of the same layout under /usr.
include(GNUInstallDirs)

install(TARGETS airtime airtime-save RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/airtime/content)
# The build's own content (synthesised sounds, generated models) joins the shipped tables.
install(DIRECTORY ${CMAKE_BINARY_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/airtime/content)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/airtime.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 48 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/content/ui/app_icon_${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME airtime.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME airtime)
set(CPACK_PACKAGE_VENDOR "The Airtime developers")
set(CPACK_PACKAGE_CONTACT "The Airtime developers <airtime@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Car stunt game: giant ramps, long jumps and a city to drift in")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The shared libraries' packages come from the binaries themselves; the fonts are read at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, libgl1-mesa-dri")
include(CPack)
