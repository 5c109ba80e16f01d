# SPDX-License-Identifier: MIT
# Files installed gzip-compressed, as a distribution keeps manual pages and changelogs: gzip -9n,
# without the file's name and time in the header, so the same text always gives the same bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)

# Makes FILE.gz beside FILE (a file made in the build folder) whenever FILE changes, and sets
# OUTPUT_VARIABLE to its path; a target of the same folder must depend on it.
function(add_gzipped_copy file output_variable)
  add_custom_command(OUTPUT ${file}.gz
    COMMAND ${GZIP_PROGRAM} -9n --keep --force ${file}
    DEPENDS ${file}
    COMMENT "Compressing ${file}"
    VERBATIM)
  set(${output_variable} ${file}.gz PARENT_SCOPE)
endfunction()
