// SPDX-License-Identifier: MIT
#pragma once
// List files: the DOS-style listing of a drive folder onto the screen.

#include <string_view>

#include "console/console.h"
#include "files/drives.h"
#include "files/file_system.h"

namespace files {

// Prints the names matching `pattern` ("B:*.HDR"; "*" and "?" wildcards, case ignored) from the
// cursor on: each as an 8-character base, a point (or a blank without extension) and a
// 3-character extension, 13 columns apart, six a row, a line end after the last when the cursor
// is not in column 1. Names in name order; names that are no valid 8.3 name are left out.
// kFileNotFound before anything is printed when none matches, kDiskNotReady when the drive
// folder is missing, kBadFileNumber
// for a pattern that is no valid name.
void list_files(console::Console& console, const Drives& drives, FileSystem& fs,
                std::string_view pattern);

}  // namespace files
