// SPDX-License-Identifier: MIT
#pragma once
// Drives A and B are folders; typed names become paths that never leave their drive's folder.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/file_system.h"

namespace files {

struct Drives {
  std::string folder_a;        // $DRIVE_A, else "A" in the working directory
  std::string folder_b;        // $DRIVE_B, else "B"
  std::string program_folder;  // the folder that holds the running program ("the current drive")
  char current_drive = 'A';    // drive of names without a drive letter
};

// Drive folders from the environment, the program folder from the running program's path.
Drives drives_from_environment(const std::string& program_folder);

// The folder of drive 'A' or 'B' (either case); empty for any other letter.
std::string drive_folder(const Drives& drives, char drive_letter);

// A file name split into its parts: drive, base name (1-8), extension (0-3, cut to 3).
struct FileName {
  char drive = 0;                // 'A' or 'B'
  std::string base;              // as typed
  std::string extension;         // as typed, without the point
  std::string dos_name() const;  // BASE or BASE.EXT
};

// Checks a name by the DOS rules in the safe form: kBadFileNumber for anything a DOS name could not
// hold (empty base, 9-10 character base before a point, a path separator of either kind, "..", a
// NUL or control character, a second drive prefix, a drive other than A or B). 11+ character names
// without a point are taken as BASE (8) and extension (characters 9-11).
FileName parse_file_name(const Drives& drives, std::string_view name);

// Where a checked name lives: an existing file found whatever its letter case (exact case wins),
// else a folder that takes the name in any case (so that creating it fails), else the name as
// typed. kDiskNotReady when the drive's folder is missing; a folder that cannot be read as
// disk_error_for_errno.
struct FilePlace {
  std::string folder;   // the drive's folder
  std::string name;     // the file's name in it
  std::string path;     // folder + "/" + name
  bool exists = false;  // an existing file was found
};
// Listings of drive folders kept for a few lookups made one right after the other: with
// `keeping`, the first lookup in a folder that lists it keeps its names here, and the later ones
// take them instead of listing it again. Every name taken from here is still looked at as it is
// now, so a file removed since is not found; only a file made since under another spelling than
// the one asked for would be missed, which is why listings are kept only over lookups that wait
// for nothing between them.
struct KeptListings {
  bool keeping = false;
  std::vector<std::pair<std::string, std::vector<std::string>>> folders;  // folder, its names
};
// With `kept`, a listing the lookup needs comes from there, or is kept there, as it says.
FilePlace locate_file(const Drives& drives, FileSystem& fs, const FileName& name,
                      KeptListings* kept = nullptr);

}  // namespace files
