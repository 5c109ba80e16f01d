#include "manager/database_files.h"

#include <cerrno>
#include <optional>

#include "console/failure.h"
#include "files/errors.h"
#include "manager/cp437_text.h"
#include "manager/steps.h"
#include "program/header_loader.h"

namespace manager {

namespace {

[[noreturn]] void raise_disk_error(int status) {
  console::raise_error(files::disk_error_for_errno(status));
}

// A handle that is closed when it goes out of scope.
struct Handle {
  explicit Handle(files::FileSystem& file_system) : fs(file_system) {}
  ~Handle() {
    if (handle >= 0) fs.close(handle);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  void open(const std::string& folder, const std::string& name, files::OpenHow how) {
    if (handle >= 0) fs.close(handle);  // a step run again opens afresh
    handle = -1;
    if (const int status = fs.open(folder, name, how, &handle); status != 0) {
      handle = -1;
      console::raise_error(files::open_error_for_errno(status, how != files::OpenHow::kRead));
    }
  }
  void write(uint64_t offset, std::string_view bytes) {
    if (const int status = fs.write(handle, offset, bytes); status != 0) raise_disk_error(status);
  }
  void sync() {
    if (const int status = fs.sync(handle); status != 0) raise_disk_error(status);
  }
  void close() {
    const int status = fs.close(handle);
    handle = -1;
    if (status != 0) raise_disk_error(status);
  }

  files::FileSystem& fs;
  int handle = -1;
};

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
  if (handle >= 0) fs->close(handle);
}

void lock_database(files::Runtime& rt, const DatabaseName& name, files::LockKind kind,
                   files::LockWait wait, DatabaseLock* lock) {
  const files::FilePlace data_place = database_file(rt, name, "DTA");
  if (!data_place.exists) return;
  lock->fs = rt.files.fs;
  const bool in_use = files::run_step(rt, step::kLockDatabase, [&] {
    if (lock->handle >= 0) lock->fs->close(lock->handle);  // a step run again opens afresh
    lock->handle = -1;
    // Only a handle that writes can hold a file alone; one that reads never changes it.
    const files::OpenHow how =
        kind == files::LockKind::kExclusive ? files::OpenHow::kReadWrite : files::OpenHow::kRead;
    int handle = -1;
    if (const int status = lock->fs->open(data_place.folder, data_place.name, how, &handle);
        status != 0) {
      console::raise_error(files::open_error_for_errno(status, how != files::OpenHow::kRead));
    }
    lock->handle = handle;
    const int status = lock->fs->lock(handle, kind, wait);
    if (status == EWOULDBLOCK && wait == files::LockWait::kTry) return true;
    if (status != 0) raise_disk_error(status);
    return false;
  });
  if (in_use) throw Refusal{name.shown() + " is in use by another program", true};
}

files::FilePlace database_file(files::Runtime& rt, const DatabaseName& name,
                               std::string_view extension) {
  return files::run_step(rt, step::kFindFile, [&] {
    return files::locate_file(rt.files.drives, *rt.files.fs,
                              files::parse_file_name(rt.files.drives, name.file(extension)));
  });
}

database::FieldList load_field_list(files::Runtime& rt, const DatabaseName& name) {
  if (!database_file(rt, name, "HDR").exists) {
    throw Refusal{"there is no database " + name.shown() + " (no header file)"};
  }
  const std::optional<database::FieldList> loaded =
      program::load_header(rt, name.text(), kHeaderLoad);
  const std::string cannot = "the header file " + name.shown_file("HDR") + " cannot be used: ";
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

std::string read_whole_file(files::Runtime& rt, const files::FilePlace& place, int step) {
  return files::run_step(rt, step, [&] {
    Handle file(*rt.files.fs);
    file.open(place.folder, place.name, files::OpenHow::kRead);
    uint64_t size = 0;
    if (const int status = file.fs.size(file.handle, &size); status != 0) raise_disk_error(status);
    std::string bytes;
    if (const int status = file.fs.read(file.handle, 0, static_cast<size_t>(size), &bytes);
        status != 0) {
      raise_disk_error(status);
    }
    return bytes;
  });
}

std::string temporary_name(const files::FilePlace& place) {
  return place.name + ".new";
}

void write_temporary(files::Runtime& rt, const files::FilePlace& place, std::string_view bytes) {
  files::FileSystem& fs = *rt.files.fs;
  const std::string temporary = temporary_name(place);
  // Whatever stands under the temporary name (a file left by a kill, a link) goes first, so the
  // bytes land in a file of our own in the drive folder.
  files::run_step(rt, step::kRemoveTemporary, [&] {
    const int status = fs.remove(place.folder, temporary);
    if (status != 0 && status != ENOENT) raise_disk_error(status);
  });
  try {
    Handle file(fs);
    files::run_step(rt, step::kWriteTemporary, [&] {
      file.open(place.folder, temporary, files::OpenHow::kCreateEmpty);
      // The new file takes the old one's permissions: a file its owner made read-only stays so.
      unsigned mode = 0;
      if (const int status = fs.permissions(place.folder, place.name, &mode); status == 0) {
        if (const int set = fs.set_permissions(file.handle, mode); set != 0) raise_disk_error(set);
      } else if (status != ENOENT) {
        raise_disk_error(status);
      }
      file.write(0, bytes);
    });
    files::run_step(rt, step::kSyncTemporary, [&] {
      file.sync();
      file.close();
    });
  } catch (const files::ResumeAt&) {
    fs.remove(place.folder, temporary);  // the failure is reported; this is only tidying up
    throw;
  }
}

void rename_into_place(files::Runtime& rt, const files::FilePlace& place) {
  files::FileSystem& fs = *rt.files.fs;
  const std::string temporary = temporary_name(place);
  try {
    files::run_step(rt, step::kRenameIntoPlace, [&] {
      if (const int status = fs.rename(place.folder, temporary, place.name); status != 0) {
        raise_disk_error(status);
      }
    });
  } catch (const files::ResumeAt&) {
    fs.remove(place.folder, temporary);  // the failure is reported; this is only tidying up
    throw;
  }
}

void sync_drive_folder(files::Runtime& rt, const std::string& folder) {
  files::run_step(rt, step::kSyncFolder, [&] {
    if (const int status = rt.files.fs->sync_folder(folder); status != 0) raise_disk_error(status);
  });
}

void write_file_durably(files::Runtime& rt, const files::FilePlace& place, std::string_view bytes) {
  write_temporary(rt, place, bytes);
  rename_into_place(rt, place);
  sync_drive_folder(rt, place.folder);
}

void write_in_place(files::Runtime& rt, const files::FilePlace& place, uint64_t offset,
                    std::string_view bytes, int step) {
  write_pieces_in_place(rt, place, {Piece{offset, std::string(bytes)}}, step);
}

void write_pieces_in_place(files::Runtime& rt, const files::FilePlace& place,
                           const std::vector<Piece>& pieces, int step) {
  files::run_step(rt, step, [&] {
    Handle file(*rt.files.fs);
    file.open(place.folder, place.name, files::OpenHow::kReadWrite);
    for (const Piece& piece : pieces) file.write(piece.offset, piece.bytes);
    file.sync();
    file.close();
  });
}

bool put_back(files::FileSystem& fs, const files::FilePlace& place, uint64_t offset,
              std::string_view bytes) {
  int handle = -1;
  if (fs.open(place.folder, place.name, files::OpenHow::kReadWrite, &handle) != 0) return false;
  const bool written = fs.write(handle, offset, bytes) == 0 && fs.sync(handle) == 0;
  return fs.close(handle) == 0 && written;
}

}  // namespace manager
