# SPDX-License-Identifier: MIT
# The Debian package: `cpack -G DEB` in a build folder (a Release build for a package to ship)
# makes vesprano_VERSION_ARCH.deb of exactly what `cmake --install` installs, under /usr, the
# programs stripped and the shared libraries they need computed by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vesprano)
set(CPACK_PACKAGE_VENDOR "The VESPRANO authors")
set(CPACK_PACKAGE_CONTACT "The VESPRANO authors <vesprano@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "record entry, split and purge, and a manager for flat-file databases")
# The long description, as lines of a Debian control file.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "VESPRANO enters, modifies and displays the records of a flat-file database on\n"
  "an emulated 80 x 25 PC text screen in any terminal. TORVALK copies a field\n"
  "range of a sorted database, or the database without its deleted records, into\n"
  "a new one. KALIDOR creates, imports and exports (CSV), sorts, indexes and\n"
  "checks the databases, on the command line or on the screen. A database is\n"
  "three files: a header of field names and widths, a data file of fixed-length\n"
  "records and an index.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
