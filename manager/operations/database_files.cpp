// SPDX-License-Identifier: MIT
#include "manager/operations/database_files.h"

#include <cerrno>
#include <functional>
#include <optional>

#include "errors/failure.h"
#include "files/disk_actions.h"
#include "files/errors.h"
#include "files/file_handle.h"
#include "files/lock_parts.h"
#include "manager/operations/cp437_text.h"
#include "manager/operations/steps.h"
#include "program/database_lock.h"
#include "program/database_replace.h"
#include "program/header_loader.h"

namespace manager {

namespace {

// How KALIDOR loads a header: the widths whole, as VESPRANO takes them; the narrow ones are
// refused here, by name.
constexpr program::HeaderLoad kHeaderLoad{
    .file = 1,
    .steps = {.open = step::kOpenHeader,
              .at_end = step::kHeaderAtEnd,
              .name = step::kReadFieldName,
              .width = step::kReadFieldWidth},
    .limits = {.whole_widths = true},
};

}  // namespace

// The index is closed before the data file. The lock is taken on the data file, so it lasts until
// this operation has no other file of the database open.
DatabaseLock::~DatabaseLock() {
  files::close_file(rt.files, index_file);
  files::close_file(rt.files, data_file);
}

namespace {

// The handle of held file `number` of the running program.
int handle_of(program::Runtime& rt, int number) {
  // An empty slot gives -1 rather than an exception. put_back tests for it; the reads and writes
  // that run in steps pass the handle on as it is.
  const std::optional<files::OpenFile>& file = rt.files.table[number];
  return file ? file->handle : -1;
}

// The whole of held file `number`.
std::string read_held(program::Runtime& rt, int number, int step) {
  return program::run_step(rt, step, [&] {
    files::FileSystem& fs = *rt.files.fs;
    // The size becomes the length of the single read below, and both calls run in one step, so a
    // failure of either is reported under the step the caller named.
    uint64_t size = 0;
    files::check_disk(fs.size(handle_of(rt, number), &size));
    std::string bytes;
    files::check_disk(fs.read(handle_of(rt, number), 0, static_cast<size_t>(size), &bytes));
    return bytes;
  });
}

}  // namespace

// Looks the files up, takes the lock, settles a replace left behind and, if there was one, looks
// up and locks a second time. Places handed in by the caller serve the first pass only. When
// something throws on the way, files already opened stay in the table until the destructor of
// `lock` closes them.
void lock_database(const DatabaseName& name, files::LockKind kind, files::LockWait wait,
                   DatabaseLock* lock, bool make, const program::DatabasePlaces* places) {
  program::Runtime& rt = lock->rt;
  lock->name = name;
  // Kept for the whole operation: end_reading and begin_reading act only on a lock whose use is
  // kRead.
  lock->use = kind == files::LockKind::kExclusive ? program::DatabaseUse::kWrite
                                                  : program::DatabaseUse::kRead;
  lock->places = places != nullptr ? *places : program::run_step(rt, step::kFindFile, [&] {
    return program::locate_database(rt.files, name);
  });
  const auto take_lock = [&] {
    if (kind == files::LockKind::kExclusive) {
      refuse_if_linked(rt, name, program::DatabaseFile::kData, lock->places.data);
    }
    // Returns without a lock instead of refusing, so a replace left unfinished is still settled
    // below even when the name has no data file at this moment.
    if (!lock->places.data.exists && !make) return;
    const files::LockOutcome outcome = program::run_step(rt, step::kLockDatabase, [&] {
      return program::open_database(rt.files, lock->data_file, lock->places.data, lock->use, wait,
                                    "KALIDOR", make);
    });
    // From here on `exists` says that the data file is open and locked, not merely that the lookup
    // found it. A file just created through `make` therefore counts, and require_data_file can go
    // by this flag.
    lock->places.data.exists = lock->held();
    if (outcome == files::LockOutcome::kInUse) {
      std::string refusal = shown(name) + " is in use by another program";
      // The holder is looked up only after the lock has failed, so it may be unknown by then. With
      // one the message reads "B:MAIL is in use by another program (VESPRANO, process 1234)";
      // without one the brackets are left out.
      const std::string holder = database_holder_words(rt, name);
      if (!holder.empty()) {
        refusal += " (";
        refusal += holder;
        refusal += ")";
      }
      throw Refusal{refusal, true};
    }
  };
  take_lock();
  // A replace a stopped program left is settled under the lock just taken, before anything is
  // read; the lock then goes to the files the name holds now.
  const program::ReplaceLeft left = program::run_step(
      rt, step::kFinishReplace, [&] { return program::finish_replace(rt.files, name); });
  // With nothing to settle, the places and the lock from the first pass still stand.
  if (left == program::ReplaceLeft::kNone) return;
  rt.notes.push_back(program::replace_left_note(shown(name), left));
  lock->places = program::run_step(rt, step::kFindFile,
                                   [&] { return program::locate_database(rt.files, name); });
  // The name may now lead to a different file than the one locked first, and a lock on the old
  // file would keep nobody out of the new one. The link check and the in-use refusal apply again.
  take_lock();
}

void open_index(DatabaseLock& lock, bool to_write) {
  // A database without an index is no error here, but the slot `index_file` stays empty, so
  // callers have to look at places.index.exists before they read or write through it.
  if (!lock.places.index.exists) return;
  if (to_write)
    refuse_if_linked(lock.rt, lock.name, program::DatabaseFile::kIndex, lock.places.index);
  program::run_step(lock.rt, step::kLockDatabase, [&] {
    program::open_held_file(lock.rt.files, lock.index_file, lock.places.index, 0, to_write);
  });
}

std::string read_data(DatabaseLock& lock, int step) {
  return read_held(lock.rt, lock.data_file, step);
}

std::string read_index(DatabaseLock& lock, int step) {
  return read_held(lock.rt, lock.index_file, step);
}

std::string read_held_bytes(DatabaseLock& lock, int number, uint64_t offset, size_t length,
                            int step) {
  return program::run_step(lock.rt, step, [&] {
    std::string bytes;
    files::check_disk(lock.rt.files.fs->read(handle_of(lock.rt, number), offset, length, &bytes));
    return bytes;
  });
}

uint64_t held_length(DatabaseLock& lock, int number, int step) {
  return program::run_step(lock.rt, step, [&] {
    uint64_t size = 0;
    files::check_disk(lock.rt.files.fs->size(handle_of(lock.rt, number), &size));
    return size;
  });
}

void end_reading(DatabaseLock& lock) {
  // A writer has no reading part to let go of, and without a data file there is no lock at all.
  // begin_reading tests the same condition, so the two calls stay paired.
  if (!lock.held() || lock.use != program::DatabaseUse::kRead) return;
  program::run_step(lock.rt, step::kLockDatabase,
                    [&] { files::end_reading(lock.rt.files, lock.data_file); });
}

void begin_reading(DatabaseLock& lock) {
  if (!lock.held() || lock.use != program::DatabaseUse::kRead) return;
  program::run_step(lock.rt, step::kLockDatabase, [&] {
    files::begin_reading(lock.rt.files, lock.data_file, files::LockWait::kWait);
  });
}

void begin_writes(DatabaseLock& lock) {
  // Safe to repeat: write_held calls this before each write, and only the first call on a held
  // lock enters the moment.
  if (lock.writing || !lock.held()) return;
  program::run_step(lock.rt, step::kLockDatabase,
                    [&] { files::begin_writing_moment(lock.rt.files, lock.data_file); });
  // Set after the step, so a step that throws leaves the flag false and a later call tries again.
  lock.writing = true;
}

std::string database_holder_words(program::Runtime& rt, const DatabaseName& name) {
  return program::run_step(rt, step::kLockDatabase, [&] {
    // A file number of its own, free whatever the operation holds.
    constexpr int kLookFile = DatabaseLock::kLockFile - 4;
    // The slots in use take kLockFile minus 0 and 1 (slot 0), 2 and 3 (slot 1), 6 and 7 (slot 3),
    // 8 and 9 (slot 4). Minus 4 would belong to slot 2, which no lock may be given while this
    // number is used here.
    const files::FilePlace data =
        files::locate_file(rt.files.drives, *rt.files.fs, name.file(program::DatabaseFile::kData));
    const std::optional<program::Holder> holder =
        program::database_holder(rt.files, kLookFile, data);
    if (!holder) return std::string();
    return program::holder_words(*holder);
  });
}

void refuse_if_linked(program::Runtime& rt, const DatabaseName& name, program::DatabaseFile kind) {
  refuse_if_linked(rt, name, kind, database_file(rt, name, kind));
}

void refuse_if_linked(program::Runtime& rt, const DatabaseName& name, program::DatabaseFile kind,
                      const files::FilePlace& place) {
  bool linked = false;
  if (rt.files.fs->linked(place.folder, place.name, &linked) != 0 || !linked) return;
  throw Refusal{shown_file(name, name.file(kind).extension) +
                " is a link to another file (or has a second name); KALIDOR does not write "
                "through links"};
}

files::FilePlace database_file(program::Runtime& rt, const DatabaseName& name,
                               program::DatabaseFile kind) {
  return program::run_step(rt, step::kFindFile, [&] {
    return files::locate_file(rt.files.drives, *rt.files.fs, name.file(kind));
  });
}

void require_data_file(const DatabaseLock& lock) {
  if (!lock.places.data.exists) {
    throw Refusal{shown(lock.name) + " has no data file " + shown_file(lock.name, "DTA")};
  }
}

database::FieldList load_field_list(DatabaseLock& lock) {
  const DatabaseName& name = lock.name;
  if (!lock.places.header.exists) {
    throw Refusal{"there is no database " + shown(name) + " (no header file)"};
  }
  const std::optional<database::FieldList> loaded =
      program::load_header(lock.rt, lock.places.header, kHeaderLoad);
  const std::string cannot = "the header file " + shown_file(name, "HDR") + " cannot be used: ";
  if (!loaded) {
    throw Refusal{cannot + "it names more than 42 fields or a width that is no whole number"};
  }
  // Tested before the loop, which would let an empty list through without a word.
  if (loaded->count < 1) throw Refusal{cannot + "it names no field"};
  for (int i = 0; i < loaded->count; ++i) {
    // The loader reports a width that is no whole number by returning nothing; a whole number
    // below 1, such as 0, is caught here, where the field can be named. The first such field ends
    // the check.
    if (loaded->widths[i] < 1) {
      throw Refusal{cannot + "field " + cp437_to_utf8(loaded->names[i]) + " has no width from 1"};
    }
  }
  return *loaded;
}

std::string read_whole_file(program::Runtime& rt, const files::FilePlace& place, int step) {
  return program::run_step(rt, step, [&] {
    files::FileHandle file(*rt.files.fs);
    file.open(place, files::OpenHow::kRead);
    return file.read_all();
  });
}

// MAIL.HDR becomes MAIL.HDR.new. Only the name changes, so the temporary file stands in the same
// folder and the rename never has to cross folders.
std::string temporary_name(const files::FilePlace& place) {
  // Not a DOS name, so no program lists it or opens it by a typed name.
  return place.name + ".new";
}

void write_temporary(program::Runtime& rt, const files::FilePlace& place, std::string_view bytes) {
  files::FileSystem& fs = *rt.files.fs;
  files::FilePlace temporary_place = place;
  temporary_place.name = temporary_name(place);
  // Whatever stands under the temporary name (a file left by a kill, a link) goes first, so the
  // bytes land in a file of our own in the drive folder.
  program::run_step(rt, step::kRemoveTemporary,
                    [&] { files::remove_if_there(fs, temporary_place); });
  // The removal above stays outside the undo, since before the file is created there is nothing of
  // this call to take away.
  program::undo_on_failure(
      [&] {
        // Declared outside both steps because the second one syncs and closes what the first one
        // wrote.
        files::FileHandle file(fs);
        program::run_step(rt, step::kWriteTemporary, [&] {
          file.open(temporary_place, files::OpenHow::kCreateEmpty);
          // The new file takes the old one's permissions: a file its owner made read-only stays
          // so.
          unsigned mode = 0;
          const int status = fs.permissions(place.folder, place.name, &mode);
          // The permissions are set before any byte is written, so the content never stands under
          // wider ones than the old file had. Read-only permissions do not stop the write, which
          // goes through the handle already open. ENOENT means there is no old file, and the new
          // one keeps the permissions it was created with.
          if (status == 0) {
            file.set_permissions(mode);
          } else if (status != ENOENT) {
            files::check_disk(status);
          }
          file.write(0, bytes);
        });
        // The bytes have to be on the disk before the rename; otherwise a power cut could leave
        // the final name on a file with missing content.
        program::run_step(rt, step::kSyncTemporary, [&] {
          file.sync();
          file.close();
        });
      },
      // The failure is reported; this is only tidying up.
      [&] { fs.remove(place.folder, temporary_place.name); });
}

// Expects write_temporary to have succeeded for the same place. A failed rename removes the
// temporary file and leaves the old one under its name.
void rename_into_place(program::Runtime& rt, const files::FilePlace& place) {
  files::FileSystem& fs = *rt.files.fs;
  const std::string temporary = temporary_name(place);
  program::undo_on_failure(
      [&] {
        program::run_step(rt, step::kRenameIntoPlace, [&] {
          files::check_disk(fs.rename(place.folder, temporary, place.name));
        });
      },
      [&] { fs.remove(place.folder, temporary); });
}

void sync_drive_folder(program::Runtime& rt, const std::string& folder) {
  // A rename is a change to the folder, so syncing the file alone does not make it last.
  program::run_step(rt, step::kSyncFolder,
                    [&] { files::check_disk(rt.files.fs->sync_folder(folder)); });
}

void write_file_durably(program::Runtime& rt, const files::FilePlace& place,
                        std::string_view bytes) {
  write_temporary(rt, place, bytes);
  rename_into_place(rt, place);
  sync_drive_folder(rt, place.folder);
}

namespace {

// Writes `write` into held file `number` of a writer in its moment, then makes the file durable;
// step `step`.
void write_held(DatabaseLock& lock, int number, int step,
                const std::function<void(files::FileSystem&, int)>& write) {
  // Readers are shut out before the first byte changes. The moment is not ended here, so several
  // writes of one operation look like one change to them.
  begin_writes(lock);
  program::run_step(lock.rt, step, [&] {
    files::FileSystem& fs = *lock.rt.files.fs;
    const int handle = handle_of(lock.rt, number);
    write(fs, handle);
    files::check_disk(fs.sync(handle));
  });
}

}  // namespace

void write_pieces_in_place(DatabaseLock& lock, int number, const std::vector<Piece>& pieces,
                           int step) {
  write_held(lock, number, step, [&](files::FileSystem& fs, int handle) {
    // A failure part way leaves the earlier pieces written; a caller that needs the old bytes back
    // must have kept them and use put_back.
    for (const Piece& piece : pieces)
      files::check_disk(fs.write(handle, piece.offset, piece.bytes));
  });
}

void write_in_place(DatabaseLock& lock, int number, uint64_t offset, std::string_view bytes,
                    int step) {
  write_held(lock, number, step, [&](files::FileSystem& fs, int handle) {
    files::check_disk(fs.write(handle, offset, bytes));
  });
}

bool put_back(DatabaseLock& lock, int number, uint64_t offset, std::string_view bytes) {
  files::FileSystem& fs = *lock.rt.files.fs;
  const int handle = handle_of(lock.rt, number);
  // Works on plain status codes, without a step, so it cannot replace the failure already being
  // reported. An empty slot gives false before any file call, and the sync is tried only after a
  // complete write.
  return handle >= 0 && fs.write(handle, offset, bytes) == 0 && fs.sync(handle) == 0;
}

}  // namespace manager
