// SPDX-License-Identifier: MIT
#pragma once
// File actions beyond reading and writing the numbered files: cutting an open file, removing a
// file by name, making a drive's folder durable, telling whether two names reach one file, and
// whether a name is a link that writing refuses.

#include <cstdint>
#include <string_view>
#include <vector>

#include "files/open_files.h"

namespace files {

// Cuts the open file `number` to `length` bytes (kBadFileNumber when not open; disk trouble as a
// write, kDiskFull closing the file).
void cut_file(OpenFiles& files, int number, uint64_t length);

// Removes the file `name` (names as parse_file_name, kBadFileNumber); nothing when there is
// none. True when a file was removed. Disk trouble kDiskWriteProtect, kDiskNotReady or
// kDiskMediaError.
bool remove_file(OpenFiles& files, std::string_view name);
// The same for a name already checked.
bool remove_file(OpenFiles& files, const FileName& name);

// Makes the entries of drive `drive`'s folder durable: files created or removed there stay after
// a power loss. kDiskNotReady when the drive's folder is missing, other disk
// trouble kDiskWriteProtect or kDiskMediaError.
void sync_drive(OpenFiles& files, char drive);

// True when both names lead to existing files that are one and the same file (device and inode),
// whatever the names, drives or links. False when either name is refused, missing or cannot be
// looked at: no file can then be reached through both.
bool same_file(OpenFiles& files, std::string_view name_a, std::string_view name_b);
// The same for names already checked.
bool same_file(OpenFiles& files, const FileName& name_a, const FileName& name_b);
// True when `name` and one of `others` are one and the same existing file, as same_file tells;
// `name` is looked up once, and `others` not at all when it is missing.
bool same_file_as_any(OpenFiles& files, const FileName& name, const std::vector<FileName>& others);

// True when `name` is a link (symbolic, wherever it leads) or a file that has other names: a
// file that is never opened to be written, since its writes would land in another file. False
// when the name is missing or cannot be looked at.
bool is_linked(OpenFiles& files, const FileName& name);

}  // namespace files
