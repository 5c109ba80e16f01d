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
#include "program/database_lock.h"
#include "program/error_trap.h"

namespace manager {

// Thrown when an operation is refused; nothing was changed.
struct Refusal {
  std::string message;
  bool in_use = false;  // another program holds the database
};

// A database opened once for one operation and locked there, as every program opens it
// (program/database_lock.h): its three files looked up once; its data file opened once and held
// as file `data_file` of the running program, the lock part taken there; its index opened once
// when the operation needs it, as file `index_file`. Every read and write of the operation goes
// through those files, never through the names again; a file written whole goes to a temporary
// name and is renamed into place. Released when this goes out of scope, or when the program ends
// however it ends.
struct DatabaseLock {
  // `slot` 0 or 1: two databases held at once (a move) each have files of their own; 3 or
  // 4 (kKeptSlot and the one after it): a database held open beside the operations (a browse, and
  // the one that reads it again).
  explicit DatabaseLock(program::Runtime& runtime, int slot = 0)
      : rt(runtime), data_file(kLockFile - 2 * slot), index_file(kLockFile - 2 * slot - 1) {}
  ~DatabaseLock();
  DatabaseLock(const DatabaseLock&) = delete;
  DatabaseLock& operator=(const DatabaseLock&) = delete;

  // Whether the data file is open and locked: false when the database has none.
  bool held() const { return rt.files.table[data_file].has_value(); }

  static constexpr int kLockFile = files::kMaxFileNumber;  // no other file of the manager has it
  static constexpr int kKeptSlot = 3;
  program::Runtime& rt;
  const int data_file;
  const int index_file;
  DatabaseName name;
  program::DatabasePlaces places;
  program::DatabaseUse use = program::DatabaseUse::kRead;
  bool writing = false;  // in the writing moment (begin_writes)
};

// Opens the database `name` and locks it, shared (reading: the reading part, for the operation)
// or exclusive (writing: the writer part), before any of its files is read, in step
// kLockDatabase. A writer's data file that is a link is refused first (refuse_if_linked).
// Without a data file there is nothing to lock and nothing is made (unless `make`, for a new
// database): the operation then refuses for the missing file. kTry: a Refusal with in_use, naming
// the holder where its mark tells, when another program holds the database in the way; kWait:
// waits until none does. `places`, when given, are the files looked up already.
void lock_database(const DatabaseName& name, files::LockKind kind, files::LockWait wait,
                   DatabaseLock* lock, bool make = false,
                   const program::DatabasePlaces* places = nullptr);

// Opens the index of a locked database once, as its file `index_file` (to be written in place when
// `to_write`, refused as refuse_if_linked refuses a link; else to be read); nothing when there is
// none. Step kLockDatabase.
void open_index(DatabaseLock& lock, bool to_write);

// The whole data file, or the whole index (open_index first), read through the held files.
std::string read_data(DatabaseLock& lock, int step);
std::string read_index(DatabaseLock& lock, int step);
// Up to `length` bytes of held file `number` (data_file or index_file) from `offset` (fewer at
// its end), and its length, read through the held file.
std::string read_held_bytes(DatabaseLock& lock, int number, uint64_t offset, size_t length,
                            int step);
uint64_t held_length(DatabaseLock& lock, int number, int step);

// For a reader that holds a database open while it waits (the browse): lets go of the reading
// part, so that a writer's moment is not kept waiting meanwhile, and takes it again (waiting out a
// writer's moment) before the next read; the files stay open, and what was read before may have
// changed since. Step kLockDatabase.
void end_reading(DatabaseLock& lock);
void begin_reading(DatabaseLock& lock);

// A writer's moment: from here to the end of the operation, readers wait until its writes are
// made and synced (they never see half of them). Step kLockDatabase.
void begin_writes(DatabaseLock& lock);

// Who holds the writer part of the database `name`, in words ("VESPRANO, process 1234"): empty
// when no program holds it or none that marks who it is. Step kLockDatabase.
std::string database_holder_words(program::Runtime& rt, const DatabaseName& name);

// A Refusal when the file `kind` of `name` is a link (symbolic, wherever it leads) or a file with a
// second name (a hard link): writing it where it stands would change another file, so the
// manager never opens it to be written. A file that is written whole under a temporary name and
// renamed into place replaces the link itself and needs no such check.
void refuse_if_linked(program::Runtime& rt, const DatabaseName& name, program::DatabaseFile kind);
// The same for the file at `place`, found already.
void refuse_if_linked(program::Runtime& rt, const DatabaseName& name, program::DatabaseFile kind,
                      const files::FilePlace& place);

// Where one file of a database lives: found whatever its letter case, or where it would be made.
files::FilePlace database_file(program::Runtime& rt, const DatabaseName& name,
                               program::DatabaseFile kind);

// A Refusal when the locked database has no data file.
void require_data_file(const DatabaseLock& lock);

// The field list of a locked database: its header file read once by the loader every program
// uses, with 1 to 42 fields of whole widths from 1. A Refusal when the file is missing or its
// fields cannot be used.
database::FieldList load_field_list(DatabaseLock& lock);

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

// Bytes for one place of a file.
struct Piece {
  uint64_t offset = 0;
  std::string bytes;
};
// Writes each piece in its place, in order, into the held file `number` of a locked database (its
// data_file or index_file), then makes the file durable once; step `step`.
void write_pieces_in_place(DatabaseLock& lock, int number, const std::vector<Piece>& pieces,
                           int step);
// The same for one piece.
void write_in_place(DatabaseLock& lock, int number, uint64_t offset, std::string_view bytes,
                    int step);
// Puts `bytes` back at `offset` of the held file `number` and makes it durable, without raising:
// false when any part failed. For putting bytes back after a failure that is reported already.
bool put_back(DatabaseLock& lock, int number, uint64_t offset, std::string_view bytes);

}  // namespace manager
