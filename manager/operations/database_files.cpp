// SPDX-License-Identifier: MIT
#include "manager/operations/database_files.h"

#include <cerrno>
#include <optional>

#include "errors/failure.h"
#include "files/disk_actions.h"
#include "files/errors.h"
#include "files/file_handle.h"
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

DatabaseLock::~DatabaseLock() {
  files::close_file(rt.files, number);
}

void lock_database(const DatabaseName& name, files::LockKind kind, files::LockWait wait,
                   DatabaseLock* lock) {
  program::Runtime& rt = lock->rt;
  if (kind == files::LockKind::kExclusive) refuse_if_linked(rt, name, program::DatabaseFile::kData);
  const auto take_lock = [&] {
    if (!database_file(rt, name, program::DatabaseFile::kData).exists) return;
    const files::LockOutcome outcome = program::run_step(rt, step::kLockDatabase, [&] {
      return program::lock_database(rt.files, lock->number, name, kind, wait);
    });
    if (outcome == files::LockOutcome::kInUse) {
      throw Refusal{shown(name) + " is in use by another program", true};
    }
  };
  take_lock();
  const program::ReplaceLeft left = program::run_step(
      rt, step::kFinishReplace, [&] { return program::finish_replace(rt.files, name); });
  if (left == program::ReplaceLeft::kNone) return;
  rt.notes.push_back(program::replace_left_note(shown(name), left));
  take_lock();  // the lock goes to the files the name holds now
}

void refuse_if_linked(program::Runtime& rt, const DatabaseName& name, program::DatabaseFile kind) {
  const files::FileName file = name.file(kind);
  if (!files::is_linked(rt.files, file)) return;
  throw Refusal{shown_file(name, file.extension) +
                " is a link to another file (or has a second name); KALIDOR does not write "
                "through links"};
}

files::FilePlace database_file(program::Runtime& rt, const DatabaseName& name,
                               program::DatabaseFile kind) {
  return program::run_step(rt, step::kFindFile, [&] {
    return files::locate_file(rt.files.drives, *rt.files.fs, name.file(kind));
  });
}

files::FilePlace existing_data_file(program::Runtime& rt, const DatabaseName& name) {
  files::FilePlace place = database_file(rt, name, program::DatabaseFile::kData);
  if (!place.exists) throw Refusal{shown(name) + " has no data file " + shown_file(name, "DTA")};
  return place;
}

database::FieldList load_field_list(program::Runtime& rt, const DatabaseName& name) {
  if (!database_file(rt, name, program::DatabaseFile::kHeader).exists) {
    throw Refusal{"there is no database " + shown(name) + " (no header file)"};
  }
  const std::optional<database::FieldList> loaded =
      program::load_header(rt, name.text(), kHeaderLoad);
  const std::string cannot = "the header file " + shown_file(name, "HDR") + " cannot be used: ";
  if (!loaded) {
    throw Refusal{cannot + "it names more than 42 fields or a width that is no whole number"};
  }
  if (loaded->count < 1) throw Refusal{cannot + "it names no field"};
  for (int i = 0; i < loaded->count; ++i) {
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
  program::undo_on_failure(
      [&] {
        files::FileHandle file(fs);
        program::run_step(rt, step::kWriteTemporary, [&] {
          file.open(temporary_place, files::OpenHow::kCreateEmpty);
          // The new file takes the old one's permissions: a file its owner made read-only stays
          // so.
          unsigned mode = 0;
          const int status = fs.permissions(place.folder, place.name, &mode);
          if (status == 0) {
            file.set_permissions(mode);
          } else if (status != ENOENT) {
            files::check_disk(status);
          }
          file.write(0, bytes);
        });
        program::run_step(rt, step::kSyncTemporary, [&] {
          file.sync();
          file.close();
        });
      },
      // The failure is reported; this is only tidying up.
      [&] { fs.remove(place.folder, temporary_place.name); });
}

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
  program::run_step(rt, step::kSyncFolder,
                    [&] { files::check_disk(rt.files.fs->sync_folder(folder)); });
}

void write_file_durably(program::Runtime& rt, const files::FilePlace& place,
                        std::string_view bytes) {
  write_temporary(rt, place, bytes);
  rename_into_place(rt, place);
  sync_drive_folder(rt, place.folder);
}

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

void write_pieces_in_place(program::Runtime& rt, const files::FilePlace& place,
                           const std::vector<Piece>& pieces, int step) {
  program::run_step(rt, step, [&] {
    files::FileHandle file(*rt.files.fs);
    file.open(place, files::OpenHow::kReadWrite);
    for (const Piece& piece : pieces) file.write(piece.offset, piece.bytes);
    file.sync();
    file.close();
  });
}

}  // namespace manager
