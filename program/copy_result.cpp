// SPDX-License-Identifier: MIT
#include "program/copy_result.h"

#include <vector>

#include "files/disk_actions.h"

namespace program {

bool result_is_source(files::OpenFiles& files, const DatabaseName& source,
                      const DatabaseName& result) {
  // Both files of the result are compared with all three source files, so crossed matches count
  // too: a result header that is the source's data file gives true.
  const std::vector<files::FileName> source_files = {source.file(DatabaseFile::kData),
                                                     source.file(DatabaseFile::kHeader),
                                                     source.file(DatabaseFile::kIndex)};
  return files::same_file_as_any(files, result.file(DatabaseFile::kData), source_files) ||
         files::same_file_as_any(files, result.file(DatabaseFile::kHeader), source_files);
}

bool result_is_linked(files::OpenFiles& files, const DatabaseName& result) {
  // One linked half is enough; the header is looked at only when the data file is not linked.
  return files::is_linked(files, result.file(DatabaseFile::kData)) ||
         files::is_linked(files, result.file(DatabaseFile::kHeader));
}

}  // namespace program
