#include "files/errors.h"

#include <cerrno>

namespace files {

std::string_view error_message(int error_number) {
  switch (error_number) {
    case error::kIllegalFunctionCall:
      return "Illegal function call";
    case error::kOverflow:
      return "Overflow";
    case error::kOutOfMemory:
      return "Out of memory";
    case error::kRecordBufferOverflow:
      return "Record buffer overflow";
    case error::kBadFileNumber:
      return "Bad file number";
    case error::kFileNotFound:
      return "File not found";
    case error::kBadFileMode:
      return "Bad file mode";
    case error::kFileAlreadyOpen:
      return "File already open";
    case error::kDiskFull:
      return "Disk full";
    case error::kInputPastEnd:
      return "Input past end";
    case error::kBadRecordNumber:
      return "Bad record number";
    case error::kTooManyFiles:
      return "Too many files";
    case error::kDiskWriteProtect:
      return "Disk Write Protect";
    case error::kDiskNotReady:
      return "Disk not Ready";
    case error::kDiskMediaError:
      return "Disk Media Error";
    default:
      return "Unprintable error";
  }
}

int disk_error_for_errno(int errno_value) {
  switch (errno_value) {
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return error::kDiskFull;
    case EROFS:
    case EACCES:
    case EPERM:
      return error::kDiskWriteProtect;
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
      return error::kDiskNotReady;
    default:
      return error::kDiskMediaError;
  }
}

int open_error_for_errno(int errno_value, bool creates) {
  if (errno_value == ENOENT && !creates) return error::kFileNotFound;
  if (creates) {
    switch (errno_value) {
      case ENOSPC:  // no room for another directory entry
      case EDQUOT:
      case EMFILE:
      case ENFILE:
      case EISDIR:  // the name is taken by a folder
      case EEXIST:  // or by something else that is no file, or a link
      case EMLINK:  // a file that has other names: writing it would change them too
        return error::kTooManyFiles;
      default:
        break;
    }
  }
  return disk_error_for_errno(errno_value);
}

}  // namespace files
