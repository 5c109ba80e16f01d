// SPDX-License-Identifier: MIT
#pragma once
// Files named by paths on the command line (the CSV file of an import), outside the drives: read
// through the FileSystem interface without the error trap, the failures given back as errno
// values for messages in the system's own words. What a command writes goes through
// manager/operations/output_file.h.

#include <string>

#include "files/file_system.h"

namespace manager {

// Reads the whole file at `path` into *bytes: 0, or the errno value of the call that failed.
int read_path(files::FileSystem& fs, const std::string& path, std::string* bytes);

}  // namespace manager
