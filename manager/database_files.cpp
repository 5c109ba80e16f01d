/*
 * Finds, locks, reads and writes the files of one database, with disk work run under step numbers
 * through program::run_step and refusals thrown as Refusal. There are two ways to write:
 * write_file_durably replaces a whole file by way of a temporary one, and write_in_place changes
 * bytes of the existing file. In both, the order of write, sync and close matters.
 */
#include "manager/database_files.h"

#include <optional>

#include "errors/failure.h"
#include "files/errors.h"
#include "files/file_handle.h"
#include "manager/cp437_text.h"
#include "manager/steps.h"
#include "program/database_lock.h"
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

DatabaseLock::~DatabaseLock() {
  files::close_file(rt.files, kLockFile);
}

void lock_database(const DatabaseName& name, files::LockKind kind, files::LockWait wait,
                   DatabaseLock* lock) {
  program::Runtime& rt = lock->rt;
  // Without a data file nothing is locked and nothing is refused, so a normal return does not
  // prove that a lock is held.
  if (!database_file(rt, name, program::DatabaseFile::kData).exists) return;
  const files::LockOutcome outcome = program::run_step(rt, step::kLockDatabase, [&] {
    return program::lock_database(rt.files, DatabaseLock::kLockFile, name, kind, wait);
  });
  if (outcome == files::LockOutcome::kInUse) {
    throw Refusal{name.text() + " is in use by another program", true};
  }
}

files::FilePlace database_file(program::Runtime& rt, const DatabaseName& name,
                               program::DatabaseFile kind) {
  return program::run_step(rt, step::kFindFile, [&] {
    return files::locate_file(rt.files.drives, *rt.files.fs, name.file(kind));
  });
}

database::FieldList load_field_list(program::Runtime& rt, const DatabaseName& name) {
  // Looked for first, so that a missing header gets its own message instead of a failure while
  // loading.
  if (!database_file(rt, name, program::DatabaseFile::kHeader).exists) {
    throw Refusal{"there is no database " + name.text() + " (no header file)"};
  }
  const std::optional<database::FieldList> loaded =
      program::load_header(rt, name.text(), kHeaderLoad);
  const std::string cannot = "the header file " + name.file("HDR") + " cannot be used: ";
  if (!loaded) {
    throw Refusal{cannot + "it names more than 42 fields or a width that is no whole number"};
  }
  if (loaded->count < 1) throw Refusal{cannot + "it names no field"};
  for (int i = 0; i < loaded->count; ++i) {
    // The loader lets whole widths below 1 through; the first field with one, such as 0, is named
    // in the refusal.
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

void write_file_durably(program::Runtime& rt, const files::FilePlace& place,
                        std::string_view bytes) {
  files::FileSystem& fs = *rt.files.fs;
  // Not a DOS name, so no program lists it or opens it by a typed name.
  const std::string temporary = place.name + ".new";
  // Whatever stands under the temporary name (a file left by a kill, a link) goes first, so the
  // bytes land in a file of our own in the drive folder.
  files::FilePlace temporary_place = place;
  temporary_place.name = temporary;
  program::run_step(rt, step::kRemoveTemporary,
                    [&] { files::remove_if_there(fs, temporary_place); });
  // The undo covers writing, syncing and renaming. Until the rename succeeds the old file is
  // untouched, so removing the temporary one restores the folder.
  program::undo_on_failure(
      [&] {
        files::FileHandle file(fs);
        program::run_step(rt, step::kWriteTemporary, [&] {
          file.open(temporary_place, files::OpenHow::kCreateEmpty);
          file.write(0, bytes);
        });
        // The bytes must be on the disk before the rename; otherwise a power cut could leave the
        // final name on a file whose content never arrived.
        program::run_step(rt, step::kSyncTemporary, [&] {
          file.sync();
          file.close();
        });
        program::run_step(rt, step::kRenameIntoPlace, [&] {
          files::check_disk(fs.rename(place.folder, temporary, place.name));
        });
      },
      // The failure is reported; this is only tidying up.
      [&] { fs.remove(place.folder, temporary); });
  // Outside the undo, because the temporary name is gone by now. A failure here is still raised,
  // though the new file already stands in place of the old one.
  program::run_step(rt, step::kSyncFolder,
                    [&] { files::check_disk(fs.sync_folder(place.folder)); });
}

// No temporary copy is made, so a stop midway can leave part of `bytes` written; the old content
// is not kept for going back.
void write_in_place(program::Runtime& rt, const files::FilePlace& place, uint64_t offset,
                    std::string_view bytes, int step) {
  program::run_step(rt, step, [&] {
    files::FileHandle file(*rt.files.fs);
    file.open(place, files::OpenHow::kReadWrite);
    file.write(offset, bytes);
    file.sync();
    file.close();
  });
}

}  // namespace manager
