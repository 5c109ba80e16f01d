// SPDX-License-Identifier: MIT
// The parts of a database's lock, and the moments that every write of a writer is made in.

#include "files/lock_parts.h"

#include <algorithm>
#include <cerrno>

#include "errors/failure.h"
#include "files/errors.h"
#include "files/open_file_access.h"

namespace files {

namespace {

// Takes `kind` on `range` through file `number`: kInUse when kTry meets another holder.
LockOutcome take(OpenFiles& files, int number, ByteRange range, LockKind kind, LockWait wait) {
  const int status = files.fs->lock_range(open_file(files, number).handle, range, kind, wait);
  if (status == EWOULDBLOCK && wait == LockWait::kTry) return LockOutcome::kInUse;
  check_disk(status);
  return LockOutcome::kLocked;
}

void let_go(OpenFiles& files, int number, ByteRange range) {
  check_disk(files.fs->unlock_range(open_file(files, number).handle, range));
}

bool taken_elsewhere(OpenFiles& files, int number, ByteRange range, LockKind kind) {
  bool locked = false;
  check_disk(
      files.fs->range_locked(open_file(files, number).handle, range, kind, &locked, nullptr));
  return locked;
}

}  // namespace

LockOutcome take_writer_part(OpenFiles& files, int number, LockKind kind, LockWait wait) {
  if (kind == LockKind::kExclusive && open_file(files, number).mode == FileMode::kInput) {
    errors::raise_error(errors::kBadFileMode);
  }
  return take(files, number, kWriterPart, kind, wait);
}

bool writer_part_taken(OpenFiles& files, int number) {
  return taken_elsewhere(files, number, kWriterPart, LockKind::kExclusive);
}

void take_holder_mark(OpenFiles& files, int number, int program, uint64_t process, LockKind kind) {
  if (program < 1 || program > kMostPrograms || process >= kMarksPerProgram) return;
  take(
      files, number,
      ByteRange{kHolderMarksStart + static_cast<uint64_t>(program) * kMarksPerProgram + process, 1},
      kind, LockWait::kTry);
}

std::optional<HolderMark> holder_mark(OpenFiles& files, int number) {
  const ByteRange marks{kHolderMarksStart + kMarksPerProgram,
                        static_cast<uint64_t>(kMostPrograms) * kMarksPerProgram};
  bool locked = false;
  ByteRange held;
  check_disk(files.fs->range_locked(open_file(files, number).handle, marks, LockKind::kExclusive,
                                    &locked, &held));
  if (!locked || held.length != 1 || held.start < marks.start) return std::nullopt;
  const uint64_t at = held.start - kHolderMarksStart;
  return HolderMark{static_cast<int>(at / kMarksPerProgram), at % kMarksPerProgram};
}

LockOutcome begin_reading(OpenFiles& files, int number, LockWait wait) {
  // Past the pending part, which a writer holds from before it waits for the readers.
  if (take(files, number, kPendingPart, LockKind::kShared, LockWait::kTry) == LockOutcome::kInUse) {
    // A writer's moment passes; a whole-file lock of another program may not.
    if (wait == LockWait::kTry &&
        taken_elsewhere(files, number, kWholeFileMark, LockKind::kShared)) {
      return LockOutcome::kInUse;
    }
    take(files, number, kPendingPart, LockKind::kShared, LockWait::kWait);
  }
  const LockOutcome outcome = take(files, number, kReadingPart, LockKind::kShared, wait);
  let_go(files, number, kPendingPart);
  return outcome;
}

void end_reading(OpenFiles& files, int number) {
  let_go(files, number, kReadingPart);
}

void begin_writing_moment(OpenFiles& files, int number) {
  take(files, number, kWritingMoment, LockKind::kExclusive, LockWait::kWait);
}

void end_writing_moment(OpenFiles& files, int number) {
  let_go(files, number, kWritingMoment);
}

void write_in_moments(OpenFiles& files, int number) {
  WriteMoments& moments = files.moments;
  if (moments.held && moments.holder != 0 && files.table[moments.holder]) {
    files.fs->unlock_range(files.table[moments.holder]->handle, kWritingMoment);
  }
  moments = WriteMoments{};
  moments.holder = number;
}

void before_write(OpenFiles& files, int number) {
  WriteMoments& moments = files.moments;
  // Without the holder's file open (closed with all files) there is no lock to take a moment of.
  if (moments.holder == 0 || number < 1 || number > kMaxFileNumber ||
      !files.table[moments.holder]) {
    return;
  }
  if (!moments.held) {
    begin_writing_moment(files, moments.holder);
    moments.held = true;
  }
  if (std::find(moments.unsynced.begin(), moments.unsynced.end(), number) ==
      moments.unsynced.end()) {
    moments.unsynced.push_back(number);
  }
}

void after_sync(OpenFiles& files, int number) {
  WriteMoments& moments = files.moments;
  if (!moments.held) return;
  std::erase(moments.unsynced, number);
  if (!moments.unsynced.empty() || moments.kept > 0) return;
  moments.held = false;
  if (moments.holder != 0 && files.table[moments.holder]) {
    // A failure to let go leaves the moment to the end of the program; nothing is lost by it.
    files.fs->unlock_range(files.table[moments.holder]->handle, kWritingMoment);
  }
}

OneMoment::OneMoment(OpenFiles& files) : files_(files) {
  ++files_.moments.kept;
}

OneMoment::~OneMoment() {
  WriteMoments& moments = files_.moments;
  if (--moments.kept > 0 || !moments.held || !moments.unsynced.empty()) return;
  moments.held = false;
  if (moments.holder != 0 && files_.table[moments.holder]) {
    files_.fs->unlock_range(files_.table[moments.holder]->handle, kWritingMoment);
  }
}

}  // namespace files
