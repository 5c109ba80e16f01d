// SPDX-License-Identifier: MIT
#include "manager/operations/database_rewrite.h"

#include <utility>

#include "files/errors.h"
#include "manager/operations/database_files.h"

namespace manager {

// Swaps the three files of a locked database for new content in one replace. The permission bits
// are gathered first, while the old files are still there to ask. Then begin_writes takes the
// writing moment, and only after that is the content moved into replace_database, with the step
// numbers of kReplaceSteps.
void rewrite_database(DatabaseLock& lock, DatabaseContent content) {
  program::Runtime& rt = lock.rt;
  const DatabaseName& name = lock.name;
  const files::FilePlace& header = lock.places.header;
  const files::FilePlace& data = lock.places.data;
  const files::FilePlace& index = lock.places.index;
  const auto mode_of = [&](const files::FilePlace& place) {
    // A file that does not exist yet borrows the data file's bits; 0644 is left only when the data
    // file is missing too.
    const files::FilePlace& kept = place.exists ? place : data;
    return program::run_step(rt, step::kReplaceBegin, [&] {
      unsigned mode = 0644;
      if (kept.exists) files::check_disk(rt.files.fs->permissions(kept.folder, kept.name, &mode));
      return mode;
    });
  };
  const unsigned header_mode = mode_of(header);
  const unsigned data_mode = mode_of(data);
  const unsigned index_mode = mode_of(index);
  // Readers wait until the replace is done: the moment is taken before its record is made.
  begin_writes(lock);
  program::replace_database(
      rt, name,
      {{program::DatabaseFile::kData, std::move(content.data), data_mode},
       {program::DatabaseFile::kIndex, std::move(content.index), index_mode},
       {program::DatabaseFile::kHeader, std::move(content.header), header_mode}},
      kReplaceSteps);
}

}  // namespace manager
