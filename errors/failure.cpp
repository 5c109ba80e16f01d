// SPDX-License-Identifier: MIT
#include "errors/failure.h"

namespace errors {

// Turns an error number into the fixed text shown for it, through one switch over the named
// constants: 61 gives "Disk full", while a number with no case, such as 99, gets the default text.
// No number is refused. The views point at string literals, so a caller may keep one for as long
// as it likes.
std::string_view error_message(int error_number) {
  switch (error_number) {
    case kIllegalFunctionCall:
      return "Illegal function call";
    case kOverflow:
      return "Overflow";
    case kOutOfMemory:
      return "Out of memory";
    case kRecordBufferOverflow:
      return "Record buffer overflow";
    case kBadFileNumber:
      return "Bad file number";
    case kFileNotFound:
      return "File not found";
    case kBadFileMode:
      return "Bad file mode";
    case kFileAlreadyOpen:
      return "File already open";
    case kDiskFull:
      return "Disk full";
    case kInputPastEnd:
      return "Input past end";
    case kBadRecordNumber:
      return "Bad record number";
    case kTooManyFiles:
      return "Too many files";
    case kDiskWriteProtect:
      return "Disk Write Protect";
    case kDiskNotReady:
      return "Disk not Ready";
    case kDiskMediaError:
      return "Disk Media Error";
    default:
      return "Unprintable error";
  }
}

}  // namespace errors
