// SPDX-License-Identifier: MIT
#pragma once
// Files named by paths on the command line (the CSV files of import and export), outside the
// drives: read and written through the FileSystem interface without the error trap, their
// failures given back as errno values for messages in the system's own words.

#include <string>
#include <string_view>

#include "files/file_system.h"

namespace manager {

// Reads the whole file at `path` into *bytes: 0, or the errno value of the call that failed.
int read_path(files::FileSystem& fs, const std::string& path, std::string* bytes);

// Replaces the content of the file at `path` (made when missing) by `bytes` and makes it durable:
// 0, or the errno value of the call that failed. A device that cannot be synced (/dev/null) is
// no failure.
int write_path(files::FileSystem& fs, const std::string& path, std::string_view bytes);

}  // namespace manager
