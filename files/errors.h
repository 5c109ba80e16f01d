#pragma once
// The error numbers of the system, their messages, and the one place where errno values of the
// file system become error numbers.

#include <string_view>

#include "console/failure.h"

namespace files {

// The error numbers by name (console/failure.h): files::error::kDiskFull and so on.
namespace error = console::error;

// The message of an error number; "Unprintable error" for a number without one.
std::string_view error_message(int error_number);

// The error number for a failed file-system call: ENOSPC/EFBIG/EDQUOT 61, EROFS/EACCES/EPERM 70,
// ENOMEDIUM/ENXIO/ENODEV 71, anything else 72.
int disk_error_for_errno(int errno_value);

// The error number for a failed open. Reading: ENOENT is 53. Creating (`creates`): no room for the
// new entry (ENOSPC, EDQUOT), no free handle (EMFILE, ENFILE) or a name taken by a folder (EISDIR)
// or something else (EEXIST) is 67. Anything else as disk_error_for_errno.
int open_error_for_errno(int errno_value, bool creates);

}  // namespace files
