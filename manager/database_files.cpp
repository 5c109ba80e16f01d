#include "manager/database_files.h"

#include <cerrno>

#include "console/failure.h"
#include "files/errors.h"
#include "manager/cp437_text.h"

namespace manager {

namespace {

[[noreturn]] void raise_disk_error(int status) {
  console::raise_error(files::disk_error_for_errno(status));
}

// An open handle that is closed when it goes out of scope.
struct Handle {
  Handle(const Env& env, const std::string& path, files::OpenHow how) : fs(env.fs) {
    if (const int status = fs->open(path, how, &handle); status != 0) {
      console::raise_error(files::open_error_for_errno(status, how != files::OpenHow::kRead));
    }
  }
  ~Handle() {
    if (handle >= 0) fs->close(handle);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  void write(uint64_t offset, std::string_view bytes) {
    if (const int status = fs->write(handle, offset, bytes); status != 0) raise_disk_error(status);
  }
  void sync() {
    if (const int status = fs->sync(handle); status != 0) raise_disk_error(status);
  }
  void close() {
    const int status = fs->close(handle);
    handle = -1;
    if (status != 0) raise_disk_error(status);
  }

  files::FileSystem* fs;
  int handle = -1;
};

}  // namespace

files::FilePlace database_file(const Env& env, const DatabaseName& name,
                               std::string_view extension) {
  return files::locate_file(env.drives, *env.fs,
                            files::parse_file_name(env.drives, name.file(extension)));
}

std::string drive_folder_of(const Env& env, const DatabaseName& name) {
  return files::drive_folder(env.drives, name.drive);
}

database::Header load_field_list(const Env& env, const DatabaseName& name) {
  const files::FilePlace place = database_file(env, name, "HDR");
  if (!place.exists) throw Refusal{"there is no database " + name.text() + " (no header file)"};
  database::Header header;
  const std::string cannot = "the header file " + name.file("HDR") + " cannot be used: ";
  bool parsed = false;
  try {
    parsed = database::parse_header_text(read_whole_file(env, place.path), &header);
  } catch (const console::Failure& failure) {
    if (failure.error_number != files::error::kOverflow) throw;
    throw Refusal{cannot + "a width is far too large"};
  }
  if (!parsed) throw Refusal{cannot + "its last field name has no width"};
  if (header.field_count() < 1) throw Refusal{cannot + "it names no field"};
  if (header.field_count() > database::kMaxFields) {
    throw Refusal{cannot + "it names more than 42 fields"};
  }
  for (int i = 0; i < header.field_count(); ++i) {
    if (header.widths[i] < 1) {
      throw Refusal{cannot + "field " + cp437_to_utf8(header.names[i]) + " has no width from 1"};
    }
  }
  return header;
}

std::string read_whole_file(const Env& env, const std::string& path) {
  Handle file(env, path, files::OpenHow::kRead);
  uint64_t size = 0;
  if (const int status = env.fs->size(file.handle, &size); status != 0) raise_disk_error(status);
  std::string bytes;
  if (const int status = env.fs->read(file.handle, 0, static_cast<size_t>(size), &bytes);
      status != 0) {
    raise_disk_error(status);
  }
  return bytes;
}

void write_file_durably(const Env& env, const std::string& folder, const std::string& path,
                        std::string_view bytes) {
  // Not a DOS name, so no program lists it or opens it by a typed name.
  const std::string temporary = path + ".new";
  // Whatever stands under the temporary name (a file left by a kill, a link) goes first, so the
  // bytes land in a file of our own in the drive folder.
  remove_file(env, temporary);
  try {
    Handle file(env, temporary, files::OpenHow::kCreateEmpty);
    file.write(0, bytes);
    file.sync();
    file.close();
    if (const int status = env.fs->rename(temporary, path); status != 0) raise_disk_error(status);
  } catch (const console::Failure&) {
    env.fs->remove(temporary);
    throw;
  }
  if (const int status = env.fs->sync_folder(folder); status != 0) raise_disk_error(status);
}

void write_in_place(const Env& env, const std::string& path, uint64_t offset,
                    std::string_view bytes) {
  Handle file(env, path, files::OpenHow::kReadWrite);
  file.write(offset, bytes);
  file.sync();
  file.close();
}

void remove_file(const Env& env, const std::string& path) {
  const int status = env.fs->remove(path);
  if (status != 0 && status != ENOENT) raise_disk_error(status);
}

}  // namespace manager
