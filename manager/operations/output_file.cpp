// SPDX-License-Identifier: MIT
#include "manager/operations/output_file.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "files/dos_names.h"
#include "manager/operations/database_files.h"

namespace manager {

namespace {

// The temporary name beside the file an output replaces.
constexpr std::string_view kTemporarySuffix = ".kalidor-new";

Refusal failed(const std::string& path, int status) {
  return Refusal{path + ": " + std::strerror(status)};
}

// A Refusal when the existing file `target` is a file of a database on drive A or B.
void refuse_database_file(files::FileSystem& fs, const files::Drives& drives,
                          const std::string& path, const files::OutputTarget& target) {
  for (const char drive : {'A', 'B'}) {
    const std::string folder = files::drive_folder(drives, drive);
    std::vector<std::string> names;
    if (fs.list(folder, &names) != 0) continue;  // no drive there: no database on it
    for (const std::string& name : names) {
      if (!named_as_database_file(name)) continue;
      files::FileIdentity identity;
      if (fs.identity(folder, name, &identity) != 0 || !(identity == target.identity)) continue;
      const std::string drive_prefix = std::string(1, drive) + ":";
      throw Refusal{path + " leads to " + drive_prefix + name + ", a file of the database " +
                    drive_prefix + name.substr(0, name.rfind('.')) +
                    "; KALIDOR writes no output into a database"};
    }
  }
}

// Writes `bytes` to the pipe, terminal or device of `target`, and closes it.
int write_in_order(files::FileSystem& fs, const files::OutputTarget& target,
                   std::string_view bytes) {
  const int status = fs.write(target.handle, 0, bytes);
  const int closed = fs.close(target.handle);
  return status != 0 ? status : closed;
}

// Writes `bytes` durably under `temporary` beside the file of `target`, with its permissions: 0,
// or the errno value of the call that failed.
int write_temporary_file(files::FileSystem& fs, const files::OutputTarget& target,
                         const std::string& temporary, std::string_view bytes) {
  if (const int status = fs.remove(target.folder, temporary); status != 0 && status != ENOENT) {
    return status;
  }
  int handle = -1;
  if (const int status = fs.open(target.folder, temporary, files::OpenHow::kCreateEmpty, &handle);
      status != 0) {
    return status;
  }
  int status = target.kind == files::FileKind::kFile ? fs.set_permissions(handle, target.mode) : 0;
  if (status == 0) status = fs.write(handle, 0, bytes);
  if (status == 0) status = fs.sync(handle);
  const int closed = fs.close(handle);
  return status != 0 ? status : closed;
}

}  // namespace

bool named_as_database_file(std::string_view name) {
  const std::string_view::size_type point = name.rfind('.');
  if (point == std::string_view::npos || name.find('/', point) != std::string_view::npos) {
    return false;
  }
  const std::string_view extension = name.substr(point + 1);
  for (const char* own : {"HDR", "DTA", "INX"}) {
    if (files::equal_ignoring_case(extension, own)) return true;
  }
  return false;
}

void write_output(files::FileSystem& fs, const files::Drives& drives, const std::string& path,
                  std::string_view bytes) {
  files::OutputTarget target;
  if (const int status = fs.open_output(path, &target); status != 0) throw failed(path, status);
  if (target.kind == files::FileKind::kOther) {
    if (const int status = write_in_order(fs, target, bytes); status != 0) {
      throw failed(path, status);
    }
    return;
  }
  if (target.kind == files::FileKind::kFile) refuse_database_file(fs, drives, path, target);
  if (named_as_database_file(target.name)) {
    throw Refusal{path + " leads to " + target.name +
                  ", a name of a database file; choose another name"};
  }
  const std::string temporary = target.name + std::string(kTemporarySuffix);
  int status = write_temporary_file(fs, target, temporary, bytes);
  if (status == 0) status = fs.rename(target.folder, temporary, target.name);
  if (status != 0) {
    fs.remove(target.folder, temporary);  // tidying up after the failure reported below
    throw failed(path, status);
  }
  if (const int synced = fs.sync_folder(target.folder); synced != 0) throw failed(path, synced);
}

}  // namespace manager
