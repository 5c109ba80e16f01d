// SPDX-License-Identifier: MIT
#include "program/database_lock.h"

namespace program {

// The data file is opened before it is locked, because the lock is taken on the open file
// `number`. On any outcome but kInUse that number stays open for the caller.
files::LockOutcome lock_database(files::OpenFiles& files, int number, const DatabaseName& name,
                                 files::LockKind kind, files::LockWait wait) {
  files::close_file(files, number);
  const files::FileName data = name.file(DatabaseFile::kData);
  if (kind == files::LockKind::kShared) {
    files::open_input(files, number, data);
  } else {
    files::open_record(files, number, data, 0);
  }
  const files::LockOutcome outcome = files::lock_file(files, number, kind, wait);
  if (outcome == files::LockOutcome::kInUse) files::close_file(files, number);
  return outcome;
}

}  // namespace program
