// SPDX-License-Identifier: MIT
// Locking a numbered file and setting its length: what lets programs share one database.

#include <cerrno>

#include "errors/failure.h"
#include "files/errors.h"
#include "files/open_file_access.h"
#include "files/open_files.h"

namespace files {

LockOutcome lock_file(OpenFiles& files, int number, LockKind kind, LockWait wait) {
  const OpenFile& file = open_file(files, number);
  // An input file is opened for reading only, and only a writer can hold a file alone.
  if (kind == LockKind::kExclusive && file.mode == FileMode::kInput) {
    errors::raise_error(errors::kBadFileMode);
  }
  const int status = files.fs->lock(file.handle, kind, wait);
  if (status == EWOULDBLOCK && wait == LockWait::kTry) return LockOutcome::kInUse;
  check_disk(status);
  return LockOutcome::kLocked;
}

void unlock_file(OpenFiles& files, int number) {
  const OpenFile& file = open_file(files, number);
  check_disk(files.fs->unlock(file.handle));
}

void set_file_length(OpenFiles& files, int number, uint64_t length) {
  const OpenFile& file = writable_record_file(files, number);
  before_write(files, number);
  if (const int status = files.fs->set_size(file.handle, length); status != 0) {
    raise_file_error(files, number, status);
  }
}

}  // namespace files
