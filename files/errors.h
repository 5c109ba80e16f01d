// SPDX-License-Identifier: MIT
#pragma once
// The file-system seam of the error vocabulary (errors/failure.h): the one place where the errno
// value of a failed FileSystem call becomes an error number. The Failure raised keeps the errno
// value beside the number, so that a program can also tell the reason in the system's words.

#include "errors/failure.h"
#include "files/file_system.h"

namespace files {

// The error number for a failed file-system call: ENOSPC/EFBIG/EDQUOT kDiskFull; EROFS/EACCES/
// EPERM kDiskWriteProtect; ENOMEDIUM/ENXIO/ENODEV kDiskNotReady; anything else kDiskMediaError.
int disk_error_for_errno(int errno_value);

// The error number for a failed open `how`. Reading: ENOENT is kFileNotFound. Creating (kReadWrite,
// kCreateEmpty): no room for the new entry (ENOSPC, EDQUOT), no free handle (EMFILE, ENFILE) or a
// name taken by a folder (EISDIR) or something else (EEXIST) is kTooManyFiles. Anything else as
// disk_error_for_errno.
int open_error_for_errno(int errno_value, OpenHow how);

// The status of a FileSystem call (0 or an errno value): nothing for 0, else raises
// disk_error_for_errno(status) with the errno value kept in the Failure.
void check_disk(int status);
// The same for the status of FileSystem::open with `how`: open_error_for_errno.
void check_open(int status, OpenHow how);
// Raises disk_error_for_errno(status) with the errno value kept; `status` is not 0.
[[noreturn]] void raise_disk_error(int status);

}  // namespace files
