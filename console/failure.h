#pragma once
// A numbered failure raised by a service (5 "Illegal function call", 53 "File not found", ...).
// Every service of every layer reports its failures by throwing this; the error trap in
// files/error_trap.h catches it at the innermost running step.

namespace console {

// The error numbers of the system by name; files/errors.h holds their messages.
namespace error {
constexpr int kIllegalFunctionCall = 5;
constexpr int kOverflow = 6;
constexpr int kOutOfMemory = 7;
constexpr int kRecordBufferOverflow = 50;
constexpr int kBadFileNumber = 52;
constexpr int kFileNotFound = 53;
constexpr int kBadFileMode = 54;
constexpr int kFileAlreadyOpen = 55;
constexpr int kDiskFull = 61;
constexpr int kInputPastEnd = 62;
constexpr int kBadRecordNumber = 63;
constexpr int kTooManyFiles = 67;
constexpr int kDiskWriteProtect = 70;
constexpr int kDiskNotReady = 71;
constexpr int kDiskMediaError = 72;
}  // namespace error

// A raised failure: the error number.
struct Failure {
  int error_number;
};

// Throws Failure{error_number}.
[[noreturn]] inline void raise_error(int error_number) {
  throw Failure{error_number};
}

}  // namespace console
