// SPDX-License-Identifier: MIT
#include "manager/operations/moving.h"

#include "files/dos_names.h"
#include "files/errors.h"
#include "files/file_handle.h"
#include "manager/operations/database_files.h"
#include "manager/operations/database_rewrite.h"
#include "manager/operations/operations.h"
#include "manager/operations/steps.h"
#include "program/database_replace.h"

namespace manager {

namespace {

// Removes the file at `place` when it is there, in step `step`.
void remove_file(program::Runtime& rt, const files::FilePlace& place, int step) {
  program::run_step(rt, step, [&] { files::remove_if_there(*rt.files.fs, place); });
}

// Compares the folders behind the drive letters, so A:STOCK and B:stock are one database when both
// drives lead to the same folder.
bool same_database(program::Runtime& rt, const DatabaseName& a, const DatabaseName& b) {
  return files::drive_folder(rt.files.drives, a.drive) ==
             files::drive_folder(rt.files.drives, b.drive) &&
         files::equal_ignoring_case(a.base, b.base);
}

}  // namespace

// Works in three phases: reading and checking under both locks, where a refusal leaves the files
// of both databases alone; replacing `to` from bytes held in memory; removing `from`. The removal
// must stay last, since until the replace has succeeded the old files are what a failed move falls
// back on.
MoveResult move_database(program::Runtime& rt, const DatabaseName& from, const DatabaseName& to,
                         bool replace, files::LockWait wait) {
  // Tested before locking, as the two exclusive locks below would otherwise be asked for on the
  // same database.
  if (same_database(rt, from, to)) {
    throw Refusal{shown(from) + " and " + shown(to) + " are one database"};
  }
  DatabaseLock from_lock(rt, 0);
  lock_database(from, files::LockKind::kExclusive, wait, &from_lock);
  DatabaseLock to_lock(rt, 1);
  lock_database(to, files::LockKind::kExclusive, wait, &to_lock);

  const database::FieldList fields = load_field_list(from_lock);
  require_data_file(from_lock);
  const files::FilePlace from_header = from_lock.places.header;
  const files::FilePlace from_data = from_lock.places.data;
  const files::FilePlace from_index = from_lock.places.index;
  MoveResult result;
  std::string index;
  std::string data;
  // Each branch reads the data file once: load_database does it here, along with the consistency
  // check that needs an index to work on.
  if (from_index.exists) {
    const LoadedDatabase db = load_database(from_lock);
    require_consistent(db);
    index = db.index;
    data = db.data;
    result.records = db.consistency.end_position - 1;
  } else {
    data = read_data(from_lock, step::kReadData);
    const BuiltIndex built =
        program::run_step(rt, step::kBuildIndex, [&] { return build_index(fields, data); });
    // With no index to check against, this is what refuses a data file that has no end marker or
    // more than 9999 records.
    if (!built.problem.empty()) throw Refusal{shown(from) + ": " + built.problem};
    index = built.bytes;
    result.records = built.records;
    result.index_built = true;
  }
  // Taken as raw bytes, not rebuilt from `fields`, so that the header arrives byte for byte the
  // same.
  const std::string header = read_whole_file(rt, from_header, step::kReadData);

  const files::FilePlace to_header = to_lock.places.header;
  const files::FilePlace to_data = to_lock.places.data;
  const files::FilePlace to_index = to_lock.places.index;
  // One leftover file is enough: a lone index under the new name also needs `replace`.
  result.replaced = to_header.exists || to_data.exists || to_index.exists;
  if (result.replaced && !replace) {
    throw Refusal{shown(to) + " exists already: --replace replaces it"};
  }

  // Readers of either database wait until the replace is done: the writing moment of both is
  // taken before its record is made.
  begin_writes(from_lock);
  begin_writes(to_lock);
  // Each new file keeps the permissions of the file it replaces, else those of the file moved.
  const auto mode_for = [&](const files::FilePlace& to_place, const files::FilePlace& from_place) {
    return program::run_step(rt, step::kReplaceBegin, [&] {
      const files::FilePlace& kept = to_place.exists ? to_place : from_place;
      unsigned mode = 0644;
      if (kept.exists) files::check_disk(rt.files.fs->permissions(kept.folder, kept.name, &mode));
      return mode;
    });
  };
  // The permissions are read before the replace, while the files of `to` that supply them are
  // still the old ones.
  const unsigned header_mode = mode_for(to_header, from_header);
  const unsigned data_mode = mode_for(to_data, from_data);
  // An index built here has no source file, so the data file lends its permissions unless `to`
  // already has an index.
  const unsigned index_mode = mode_for(to_index, from_index.exists ? from_index : from_data);
  program::replace_database(rt, to,
                            {{program::DatabaseFile::kData, std::move(data), data_mode},
                             {program::DatabaseFile::kIndex, std::move(index), index_mode},
                             {program::DatabaseFile::kHeader, header, header_mode}},
                            kReplaceSteps);

  // The new database is whole and durable; the old one goes, its header first.
  remove_file(rt, from_header, step::kRemoveMoved);
  // Makes the header's removal durable before the data file goes, so that a power loss between the
  // two does not bring back a header without its data.
  sync_drive_folder(rt, from_header.folder);
  remove_file(rt, from_data, step::kRemoveMoved);
  remove_file(rt, from_index, step::kRemoveMoved);
  sync_drive_folder(rt, from_data.folder);
  return result;
}

}  // namespace manager
