# Installing the clock like any desktop program (cmake --install), and its
# Debian package (make package). Included from the top-level CMakeLists.txt.
include(GNUInstallDirs)

# The desktop's name for the clock; core/application_id.h holds the same.
set(TOKIVU_APP_ID io.github.tokivu.Clock)
set(TOKIVU_PACKAGING ${CMAKE_CURRENT_LIST_DIR})
set(TOKIVU_ICONS ${CMAKE_CURRENT_LIST_DIR}/../resources/icons)

install(TARGETS tokivu RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${TOKIVU_PACKAGING}/${TOKIVU_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TOKIVU_PACKAGING}/${TOKIVU_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128 256)
  install(FILES ${TOKIVU_ICONS}/icon-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${TOKIVU_APP_ID}.png)
endforeach()
install(FILES ${TOKIVU_ICONS}/icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${TOKIVU_APP_ID}.svg)

# The manual page and the changelog go compressed, as Debian wants them;
# -n keeps the time out of the archive so that a rebuild gives the same bytes.
foreach(doc tokivu.1 changelog)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/${doc}.gz
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
                     COMMAND gzip -9nc ${TOKIVU_PACKAGING}/${doc} > ${CMAKE_BINARY_DIR}/packaging/${doc}.gz
                     DEPENDS ${TOKIVU_PACKAGING}/${doc} VERBATIM)
endforeach()
add_custom_target(tokivu_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/tokivu.1.gz
                                          ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/tokivu.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${TOKIVU_PACKAGING}/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tokivu)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tokivu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "character clock in a hexagon window")
# The summary is the package's synopsis line; this is the text under it.
set(CPACK_PACKAGE_DESCRIPTION
    "PUVELIchan Clock shows one small hexagon window that stays above the others,
with one of sixteen illustrations of a young woman with long dark hair. The
scenes change by themselves, she blinks and talks, and analog hands, the time
and a countdown with an alarm are drawn over her.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The PUVELIchan Clock developers <tokivu@users.noreply.github.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/tokivu/tokivu)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The dependencies are what the program links, found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What no linker sees: the read-outs are drawn in DejaVu Sans bold italic
# (media/buffer_canvas.h), whose face is in the "extra" package.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-dejavu-extra")
# A Wayland session without XWayland needs Qt's Wayland platform.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
