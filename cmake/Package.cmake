# The Debian package: `cpack -G DEB` in the build folder makes zandari_<version>_<arch>.deb from
# what `cmake --install` puts under the prefix (configure with -DCMAKE_INSTALL_PREFIX=/usr).
# package.sh at the top of the tree does the whole thing.
include(GNUInstallDirs)

find_program(ZANDARI_DPKG dpkg)
if(ZANDARI_DPKG)
  execute_process(COMMAND "${ZANDARI_DPKG}" --print-architecture
                  OUTPUT_VARIABLE ZANDARI_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
if(NOT ZANDARI_DEB_ARCH)
  set(ZANDARI_DEB_ARCH amd64)
endif()

set(ZANDARI_MAINTAINER "Zandari developers <developers@zandari.example>")
set(ZANDARI_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/zandari")

# The package's copyright file, and its change log (a native package's: changelog.gz,
# compressed without a name or time stamp, so that the same sources give the same file).
install(FILES "${CMAKE_SOURCE_DIR}/packaging/copyright" DESTINATION "${ZANDARI_DOC_DIR}")
set(ZANDARI_CHANGELOG "${CMAKE_BINARY_DIR}/packaging/changelog")
configure_file("${CMAKE_SOURCE_DIR}/packaging/changelog.in" "${ZANDARI_CHANGELOG}" @ONLY)
find_program(ZANDARI_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT "${ZANDARI_CHANGELOG}.gz"
  COMMAND "${ZANDARI_GZIP}" -9nfk "${ZANDARI_CHANGELOG}"
  DEPENDS "${ZANDARI_CHANGELOG}"
  COMMENT "Compressing the package's change log"
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS "${ZANDARI_CHANGELOG}.gz")
install(FILES "${ZANDARI_CHANGELOG}.gz" DESTINATION "${ZANDARI_DOC_DIR}")

# The manual page, compressed the same way.
set(ZANDARI_MANPAGE "${CMAKE_BINARY_DIR}/packaging/zandari.1")
add_custom_command(
  OUTPUT "${ZANDARI_MANPAGE}.gz"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/packaging"
  COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_SOURCE_DIR}/packaging/zandari.1" "${ZANDARI_MANPAGE}"
  COMMAND "${ZANDARI_GZIP}" -9nf "${ZANDARI_MANPAGE}"
  DEPENDS "${CMAKE_SOURCE_DIR}/packaging/zandari.1"
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(package_manpage ALL DEPENDS "${ZANDARI_MANPAGE}.gz")
install(FILES "${ZANDARI_MANPAGE}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zandari)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Zandari developers")
set(CPACK_PACKAGE_CONTACT "${ZANDARI_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "junior-high-school mathematics courseware browser (Flash lessons)")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_NAME zandari)
set(CPACK_DEBIAN_FILE_NAME "zandari_${PROJECT_VERSION}_${ZANDARI_DEB_ARCH}.deb")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${ZANDARI_DEB_ARCH}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZANDARI_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"初中数学Zandari is a desktop courseware browser for junior-high-school
mathematics with a Chinese user interface. It shows the course's chapters
and lessons and plays the teacher's collection of Flash (SWF) lessons
through the Ruffle Flash emulator, hosted in Qt WebEngine.

The package includes a small demo course, the emulator's files, and the
font set-up that draws the lessons' Chinese text with free faces of the
same style and line height as the Windows fonts they were made with.")
# Libraries from the binary (dpkg-shlibdeps), plus the faces the font set-up names and the
# desktop tools that open the web browser and the text editor.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-arphic-gbsn00lp, fonts-arphic-gkai00mp, fonts-noto-cjk, xdg-utils")

include(CPack)
