// SPDX-License-Identifier: MIT
#pragma once
// A fresh pair of drive folders for a test: a temporary folder holding A/, B/ and program/, the
// Drives that point at them, and helpers to put bytes into files and look at them. Everything is
// removed when the fixture goes out of scope.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "errors/failure.h"
#include "files/drives.h"
#include "files/file_system.h"
#include "files/open_files.h"

namespace testing_support {

struct DriveFixture {
  DriveFixture();
  ~DriveFixture();
  DriveFixture(const DriveFixture&) = delete;
  DriveFixture& operator=(const DriveFixture&) = delete;

  // The folder of drive 'A' or 'B' (either case).
  std::string folder(char drive) const;
  // The path of `name` in the folder of `drive`.
  std::string path(char drive, std::string_view name) const;

  // Creates or replaces the file `name` on `drive` with exactly `bytes`.
  void write_file(char drive, std::string_view name, std::string_view bytes) const;
  // The bytes of the file `name` on `drive`; a test failure and "" when it cannot be read.
  std::string read_file(char drive, std::string_view name) const;
  bool file_exists(char drive, std::string_view name) const;
  // The names in the folder of `drive`, sorted.
  std::vector<std::string> list(char drive) const;
  // Takes the disk out: the drive's folder is removed.
  void remove_drive(char drive) const;

  // Numbered files on these drives through `fs` (the real file system or a faulty one).
  files::OpenFiles open_files(files::FileSystem& fs) const;

  std::string root;  // the temporary folder
  files::Drives drives;
};

// The same for any path: exact bytes in, exact bytes out, sorted names of a folder.
void write_bytes(const std::string& path, std::string_view bytes);
std::string read_bytes(const std::string& path);
std::vector<std::string> list_folder(const std::string& folder);
// Every path below `folder` (relative, sorted), with the bytes of each file: a snapshot to show
// that nothing was created, changed or removed.
std::vector<std::pair<std::string, std::string>> snapshot(const std::string& folder);

// The error number `call` raises as a errors::Failure, or 0 when it raises none.
template <class Call>
int error_of(Call&& call) {
  try {
    call();
  } catch (const errors::Failure& failure) {
    return failure.error_number;
  }
  return 0;
}

}  // namespace testing_support
