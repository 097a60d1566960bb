# Where the program goes on a freedesktop system, under the install prefix:
#   bin/veskzip, share/applications/veskzip.desktop,
#   share/icons/hicolor/<size>x<size>/apps/veskzip.png and scalable/apps/veskzip.svg,
#   share/metainfo/org.veskware.VeskZip.metainfo.xml, share/man/man1/veskzip.1
# and the Debian package that CPack makes of it (make package). Nothing else is installed:
# the libraries are static and the tests stay in the build.
include(GNUInstallDirs)

install(TARGETS veskzip RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/veskzip.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size IN LISTS VZ_ICON_SIZES)
  install(FILES ${PROJECT_BINARY_DIR}/data/icons/veskzip-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME veskzip.png)
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/data/icons/veskzip.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_BINARY_DIR}/data/org.veskware.VeskZip.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_BINARY_DIR}/data/veskzip.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veskzip)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${VESKZIP_ABOUT_AUTHOR}")
set(CPACK_PACKAGE_CONTACT "${VESKZIP_ABOUT_AUTHOR} <${VESKZIP_ABOUT_CONTACT}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "archive manager for zip files")
# The summary is the first line of the package's description, this the rest.
set(CPACK_PACKAGE_DESCRIPTION "VeskZip lists the entries of zip archives in a window, \
extracts them (asking before anything is replaced), adds files and folders, deletes entries \
and makes new archives. File managers offer its Extract Here and Extract To. It runs the \
Info-ZIP programs zip and unzip.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The libraries the program links (Qt 6's among them) come from dpkg-shlibdeps; the programs
# it runs are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "zip, unzip")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xdg-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)
