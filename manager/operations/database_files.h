// SPDX-License-Identifier: MIT
#pragma once
// The files of a database on a drive, read whole and written durably, through the FileSystem
// interface and beneath the drive folders. Every file action runs in a numbered step of
// manager/operations/steps.h under the running program's error trap; what the manager refuses to do
// is thrown as a Refusal.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/field_list.h"
#include "files/drives.h"
#include "files/file_system.h"
#include "files/open_files.h"
#include "manager/operations/database_name.h"
#include "program/error_trap.h"

namespace manager {

// Thrown when an operation is refused; nothing was changed.
struct Refusal {
  std::string message;
  bool in_use = false;  // another program holds the database
};

// A lock on a database as a whole, held through its data file (the file every program of the
// system locks) opened as file kLockFile of the running program: released when this goes out of
// scope, or when the program ends however it ends.
struct DatabaseLock {
  explicit DatabaseLock(program::Runtime& runtime, int file_number = kLockFile)
      : rt(runtime), number(file_number) {}
  ~DatabaseLock();
  DatabaseLock(const DatabaseLock&) = delete;
  DatabaseLock& operator=(const DatabaseLock&) = delete;

  static constexpr int kLockFile = files::kMaxFileNumber;  // no other file of the manager has it
  // The file of a second database held beside the first (the new database of a purge or split).
  static constexpr int kSecondLockFile = files::kMaxFileNumber - 3;
  program::Runtime& rt;
  int number;  // the file it is held through
};

// Locks the database `name` shared (reading) or exclusive (writing) before any of its files is
// read, in step kLockDatabase. An exclusive lock is held through a handle that may write, so a
// data file that is a link is refused first (refuse_if_linked). Without a data file there is
// nothing to lock and nothing is made: the operation then refuses for the missing file. kTry: a
// Refusal with in_use when another program holds the database in the way; kWait: waits until none
// does.
void lock_database(const DatabaseName& name, files::LockKind kind, files::LockWait wait,
                   DatabaseLock* lock);

// A Refusal when the file `kind` of `name` is a link (symbolic, wherever it leads) or a file with a
// second name (a hard link): writing it where it stands would change another file, so the
// manager never opens it to be written. A file that is written whole under a temporary name and
// renamed into place replaces the link itself and needs no such check.
void refuse_if_linked(program::Runtime& rt, const DatabaseName& name, program::DatabaseFile kind);

// Where one file of a database lives: found whatever its letter case, or where it would be made.
files::FilePlace database_file(program::Runtime& rt, const DatabaseName& name,
                               program::DatabaseFile kind);

// Where the data file of `name` lives; a Refusal when the database has none.
files::FilePlace existing_data_file(program::Runtime& rt, const DatabaseName& name);

// The field list of a database: its header file read by the loader every program uses, with 1
// to 42 fields of whole widths from 1. A Refusal when the file is missing or its fields cannot
// be used.
database::FieldList load_field_list(program::Runtime& rt, const DatabaseName& name);

// The whole content of the file at `place`, read in step `step`.
std::string read_whole_file(program::Runtime& rt, const files::FilePlace& place, int step);

// Replaces the file at `place` by `bytes` so that a kill at any moment leaves the old file or the
// new one: written under a temporary name, made durable, renamed into place, the folder made
// durable. A failure before the rename removes the temporary file; the old file stays. The new
// file keeps the old one's permissions.
void write_file_durably(program::Runtime& rt, const files::FilePlace& place,
                        std::string_view bytes);

// The parts of write_file_durably, for writers that put several files in place together: the
// bytes written and made durable under the temporary name of `place` (nothing left under it on a
// failure); that file renamed to `place` (step kRenameIntoPlace); a drive folder made durable
// (kSyncFolder).
void write_temporary(program::Runtime& rt, const files::FilePlace& place, std::string_view bytes);
void rename_into_place(program::Runtime& rt, const files::FilePlace& place);
void sync_drive_folder(program::Runtime& rt, const std::string& folder);
// The name in its folder of the temporary file for `place`: no DOS name, so no program lists it.
std::string temporary_name(const files::FilePlace& place);

// Writes `bytes` at `offset` of the file at `place`, then makes the file durable; step `step`.
void write_in_place(program::Runtime& rt, const files::FilePlace& place, uint64_t offset,
                    std::string_view bytes, int step);

// Bytes for one place of a file.
struct Piece {
  uint64_t offset = 0;
  std::string bytes;
};
// Writes each piece in its place, in order, then makes the file durable once; step `step`.
void write_pieces_in_place(program::Runtime& rt, const files::FilePlace& place,
                           const std::vector<Piece>& pieces, int step);

}  // namespace manager
