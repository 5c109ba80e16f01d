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

# The two files a distribution's tools look for in DOCDIR: `copyright` in the machine-readable
# form (the licence's text and holders taken from LICENSE; Expat is that form's name for this MIT
# licence) and `changelog.gz`, the project's changes in the Debian changelog form, its newest
# entry the project's version.
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE copyright_line REGEX "^Copyright \\(c\\) " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright \\(c\\) " "" copyright_holders "${copyright_line}")
file(READ ${CMAKE_SOURCE_DIR}/LICENSE license_text)
string(REGEX REPLACE "^.*(Permission is hereby granted)" "\\1" license_text "${license_text}")
string(STRIP "${license_text}" license_text)
# Each line indented by one blank, an empty line written as " .".
string(REGEX REPLACE "\n\n" "\n.\n" license_paragraph "${license_text}")
string(REPLACE "\n" "\n " license_paragraph " ${license_paragraph}")
set(package_docs_folder ${CMAKE_BINARY_DIR}/package-docs)
configure_file(${CMAKE_SOURCE_DIR}/cmake/copyright.in ${package_docs_folder}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/cmake/changelog.in ${package_docs_folder}/changelog @ONLY)
add_gzipped_copy(${package_docs_folder}/changelog compressed_changelog)
add_custom_target(compressed_changelog ALL DEPENDS ${compressed_changelog})
install(FILES ${package_docs_folder}/copyright ${compressed_changelog}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
