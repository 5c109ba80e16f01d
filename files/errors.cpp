// SPDX-License-Identifier: MIT
#include "files/errors.h"

#include <cerrno>

namespace files {

int disk_error_for_errno(int errno_value) {
  switch (errno_value) {
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return errors::kDiskFull;
    case EROFS:
    case EACCES:
    case EPERM:
      return errors::kDiskWriteProtect;
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
      return errors::kDiskNotReady;
    default:
      return errors::kDiskMediaError;
  }
}

int open_error_for_errno(int errno_value, OpenHow how) {
  const bool creates = how != OpenHow::kRead;
  if (errno_value == ENOENT && !creates) return errors::kFileNotFound;
  if (creates) {
    switch (errno_value) {
      case ENOSPC:  // no room for another directory entry
      case EDQUOT:
      case EMFILE:
      case ENFILE:
      case EISDIR:  // the name is taken by a folder
      case EEXIST:  // or by something else that is no file, or a link
      case EMLINK:  // a file that has other names: writing it would change them too
        return errors::kTooManyFiles;
      default:
        break;
    }
  }
  return disk_error_for_errno(errno_value);
}

void raise_disk_error(int status) {
  errors::raise_error(disk_error_for_errno(status), status);
}

void check_disk(int status) {
  if (status != 0) raise_disk_error(status);
}

void check_open(int status, OpenHow how) {
  if (status != 0) errors::raise_error(open_error_for_errno(status, how), status);
}

}  // namespace files
