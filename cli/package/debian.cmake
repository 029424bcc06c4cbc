# The Debian package of quelder-scan (cpack -G DEB; tools/package.sh builds and checks it):
# the program, its man page, the copyright and the changelog, with its dependencies computed
# from what the program links (dpkg-shlibdeps).
set(QC_PACKAGE_MAINTAINER "Quelder removal tool developers <quelder-scan@example.org>"
  CACHE STRING "The package's Maintainer field")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quelder-scan)
set(CPACK_PACKAGE_VERSION ${QC_SCAN_VERSION})
set(CPACK_PACKAGE_CONTACT ${QC_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QC_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "offline scanner and repairer for the Quelder file infector")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "quelder-scan finds Win32.Quelder.A@mm and Win32.Quelder.B@mm in 32-bit Windows
programs and repairs the infected files in place. It is meant for cleaning a
Windows volume from outside, mounted on a Linux rescue system or file server,
where no program holds a file open and the virus cannot run.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# Only the scanner: the rest of the tree installs nothing, and must not slip in later.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
