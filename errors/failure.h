// SPDX-License-Identifier: MIT
#pragma once
// The error vocabulary of the system, at the bottom of every layer: the numbered failures that
// the services raise, their messages, and the operating system's reason a failure carries.
//
// How the layers above use it (program/error_trap.h holds the rest of the vocabulary):
// - a service that cannot do what it is asked raises a Failure with raise_error(kBadFileNumber);
//   a failed file-system call raises one through the one check at the file-system seam
//   (files/errors.h), which keeps the call's errno in the Failure;
// - every place that can fail runs inside a numbered step (program::run_step), where the
//   program's handler gets the failure;
// - a place that only wants to know whether something failed, and goes on either way, asks the
//   probe (program::step_failed) instead of catching Failure by hand;
// - work that must be taken back when a later step fails holds an undo guard
//   (program::undo_on_failure);
// - starting another program is program::hand_over, which never returns.
// Contract comments name the errors by their names below (kFileNotFound), not by number.

#include <string_view>

namespace errors {

// The error numbers of the system.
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

// A raised failure: the error number, and the errno value of the file-system call behind it (0
// when the system itself refused, as for a bad file number).
struct Failure {
  int error_number;
  int os_error = 0;
};

// Throws Failure{error_number, os_error}.
[[noreturn]] inline void raise_error(int error_number, int os_error = 0) {
  throw Failure{error_number, os_error};
}

// The message of an error number ("Disk full"); "Unprintable error" for a number without one.
std::string_view error_message(int error_number);

}  // namespace errors
