// SPDX-License-Identifier: MIT
#include "tests/support/drive_fixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace testing_support {

namespace fs = std::filesystem;

namespace {

// Builds a throwaway folder tree for a test and gives access to it by drive letter. The
// constructor makes the temporary root and three folders below it, and the destructor removes the
// whole tree. The file helpers turn a letter and a name into a path, then leave the work to the
// free functions, which take plain paths and so also serve callers without a fixture. A file that
// cannot be opened for reading is recorded as a test failure rather than thrown.
std::string make_temporary_folder() {
  std::string pattern = (fs::temp_directory_path() / "drives-XXXXXX").string();
  // mkdtemp() replaces the X's in place, so it needs the string's own writable buffer, and
  // `pattern` holds the real folder name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a temporary folder";
    return {};
  }
  return pattern;
}

}  // namespace

DriveFixture::DriveFixture() : root(make_temporary_folder()) {
  drives.folder_a = root + "/A";
  drives.folder_b = root + "/B";
  drives.program_folder = root + "/program";
  drives.current_drive = 'A';
  for (const std::string& folder : {drives.folder_a, drives.folder_b, drives.program_folder}) {
    fs::create_directory(folder);
  }
}

DriveFixture::~DriveFixture() {
  std::error_code ignored;
  // An empty root means that no folder was made. The error_code form reports file system errors in
  // `ignored` instead of throwing out of the destructor.
  if (!root.empty()) fs::remove_all(root, ignored);
}

std::string DriveFixture::folder(char drive) const {
  return drive == 'A' || drive == 'a' ? drives.folder_a : drives.folder_b;
}

std::string DriveFixture::path(char drive, std::string_view name) const {
  return folder(drive) + "/" + std::string(name);
}

void DriveFixture::write_file(char drive, std::string_view name, std::string_view bytes) const {
  write_bytes(path(drive, name), bytes);
}

std::string DriveFixture::read_file(char drive, std::string_view name) const {
  return read_bytes(path(drive, name));
}

bool DriveFixture::file_exists(char drive, std::string_view name) const {
  return fs::is_regular_file(path(drive, name));
}

std::vector<std::string> DriveFixture::list(char drive) const {
  return list_folder(folder(drive));
}

files::OpenFiles DriveFixture::open_files(files::FileSystem& fs) const {
  files::OpenFiles result;
  // Only a pointer is kept, so `fs` must outlive the returned object.
  result.fs = &fs;
  result.drives = drives;
  return result;
}

void DriveFixture::remove_drive(char drive) const {
  std::error_code ignored;
  fs::remove_all(folder(drive), ignored);
}

void write_bytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> list_folder(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error_code form a folder that cannot be opened gives no entries, so the list is
  // empty, as it is after remove_drive().
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified; sorting lets a test compare against a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testing_support

namespace testing_support {

std::vector<std::pair<std::string, std::string>> snapshot(const std::string& folder) {
  std::vector<std::pair<std::string, std::string>> entries;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, error)) {
    // Paths are relative to `folder`, so root/A/X becomes A/X and snapshots of trees under
    // different roots can be compared.
    const std::string relative = fs::relative(entry.path(), folder).string();
    entries.emplace_back(relative, entry.is_regular_file() ? read_bytes(entry.path().string())
                                                           : std::string("<folder>"));
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

}  // namespace testing_support
