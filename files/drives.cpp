// SPDX-License-Identifier: MIT
#include "files/drives.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

#include "errors/failure.h"
#include "files/dos_names.h"
#include "files/errors.h"

namespace files {

namespace {

std::string working_directory() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
}

// $variable when set and not empty, else `fallback` in the working directory. An empty value
// would put the drive at the root of the file system.
std::string folder_from(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value != nullptr && *value != '\0') return value;
  return working_directory() + "/" + fallback;
}

char upper_drive(char letter) {
  if (letter == 'a' || letter == 'b') return static_cast<char>(letter - 'a' + 'A');
  return letter;
}

}  // namespace

Drives drives_from_environment(const std::string& program_folder) {
  Drives drives;
  drives.folder_a = folder_from("DRIVE_A", "A");
  drives.folder_b = folder_from("DRIVE_B", "B");
  drives.program_folder = program_folder;
  drives.current_drive = 'A';
  return drives;
}

std::string drive_folder(const Drives& drives, char drive_letter) {
  switch (upper_drive(drive_letter)) {
    case 'A':
      return drives.folder_a;
    case 'B':
      return drives.folder_b;
    default:
      return {};
  }
}

std::string FileName::dos_name() const {
  return extension.empty() ? base : base + "." + extension;
}

FileName parse_file_name(const Drives& drives, std::string_view name) {
  FileName result;
  result.drive = upper_drive(drives.current_drive);
  if (name.size() >= 2 && name[1] == ':') {
    result.drive = upper_drive(name[0]);
    name.remove_prefix(2);
  }
  if (result.drive != 'A' && result.drive != 'B') errors::raise_error(errors::kBadFileNumber);
  const std::optional<DosName> split = split_dos_name(name);
  if (!split) errors::raise_error(errors::kBadFileNumber);
  result.base = split->base;
  result.extension = split->extension;
  return result;
}

namespace {

// The names of the entries of `folder`: from `kept` when it holds them, else listed (and kept
// there when it keeps listings). kDiskNotReady when the folder is missing.
const std::vector<std::string>& folder_names(FileSystem& fs, const std::string& folder,
                                             KeptListings* kept, std::vector<std::string>* listed) {
  if (kept != nullptr && kept->keeping) {
    for (const auto& [kept_folder, names] : kept->folders) {
      if (kept_folder == folder) return names;
    }
  }
  FileKind folder_kind = FileKind::kMissing;
  check_disk(fs.kind(folder, &folder_kind));
  if (folder_kind != FileKind::kFolder) errors::raise_error(errors::kDiskNotReady);
  check_disk(fs.list(folder, listed));
  if (kept == nullptr || !kept->keeping) return *listed;
  kept->folders.emplace_back(folder, std::move(*listed));
  return kept->folders.back().second;
}

}  // namespace

FilePlace locate_file(const Drives& drives, FileSystem& fs, const FileName& name,
                      KeptListings* kept) {
  const std::string folder = drive_folder(drives, name.drive);
  if (folder.empty()) errors::raise_error(errors::kBadFileNumber);
  auto place = [&](const std::string& entry, bool exists) {
    return FilePlace{folder, entry, folder + "/" + entry, exists};
  };
  const std::string typed = name.dos_name();
  // A file of the exact spelling wins over every other: found, the folder need not be looked at
  // or listed. (A missing folder shows here as a missing entry.)
  FileKind typed_kind = FileKind::kMissing;
  check_disk(fs.entry_kind(folder, typed, &typed_kind));
  if (typed_kind == FileKind::kFile) return place(typed, true);
  std::vector<std::string> listed;
  const std::vector<std::string>& entries = folder_names(fs, folder, kept, &listed);
  std::vector<std::string> candidates;
  for (const std::string& entry : entries) {
    if (equal_ignoring_case(entry, typed)) candidates.push_back(entry);
  }
  // The exact spelling first, then the others in a fixed order.
  std::sort(candidates.begin(), candidates.end(), [&](const std::string& a, const std::string& b) {
    if ((a == typed) != (b == typed)) return a == typed;
    return a < b;
  });
  // A folder of that name keeps the name taken: creating the file there fails. A link leading
  // out of the folder is no file of the drive.
  std::string taken;
  for (const std::string& candidate : candidates) {
    FileKind kind = FileKind::kMissing;
    check_disk(fs.entry_kind(folder, candidate, &kind));
    if (kind == FileKind::kFile) return place(candidate, true);
    if (kind != FileKind::kMissing && taken.empty()) taken = candidate;
  }
  return place(taken.empty() ? typed : taken, false);
}

}  // namespace files
