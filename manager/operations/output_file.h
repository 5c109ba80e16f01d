// SPDX-License-Identifier: MIT
#pragma once
// What a command writes to a path of its command line (export's FILE, and every output a command
// writes): the output goes where the path leads, through links as the shell's ">" goes, and
// replaces a regular file whole, never into a file of a database.

#include <string>
#include <string_view>

#include "files/drives.h"
#include "files/file_system.h"

namespace manager {

// Writes `bytes` as the whole new content of the file `path` leads to (FileSystem::open_output).
// A regular file, or a name with no file yet, is written under a temporary name in that file's
// folder, made durable, renamed over it (keeping its permission bits) and the folder made
// durable: a failure at any step leaves the old file as it was and removes the temporary file. A
// pipe, terminal or device is written directly, in order. A Refusal, with nothing written, when
// the file is one of a database on drive A or B (the same file, whatever its names or links) or
// is named as one (NAME.HDR, .DTA or .INX); every failure a Refusal naming `path` and the
// reason in the operating system's words.
void write_output(files::FileSystem& fs, const files::Drives& drives, const std::string& path,
                  std::string_view bytes);

// Whether `name` (a path, or a file name) ends in the extension of a database file: HDR, DTA or
// INX in any letter case.
bool named_as_database_file(std::string_view name);

}  // namespace manager
