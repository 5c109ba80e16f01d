// SPDX-License-Identifier: MIT
#pragma once
// Readers beside one writer: the parts of a database's lock, byte ranges of its data file that
// lie far beyond any record (a mark the programs agree on, never bytes they read), taken through
// the numbered file that holds the data file open.
//
// - The writer part: one program holds it, exclusive, for as long as it may write the database
//   (VESPRANO for its session, a writing command of KALIDOR for the command). A second writer is
//   refused; readers never touch it. A program that reads the database over a whole session and
//   needs it unchanged meanwhile (TORVALK's source) holds it shared: writers are kept out, other
//   such programs and the readers are not.
// - The reading part: shared by every reader while it reads the files, so that it sees them
//   whole; taken exclusive by the writer for the moment it writes (from its first write to its
//   last sync), which waits until the readers that are in have read.
// - The pending part: the writer takes it first, before it waits for the readers, and every
//   reader passes through it shared on the way in, so that a stream of readers never keeps a
//   writer out.
// - The holder's mark: beside the writer part the holder locks one byte of its own, whose place
//   tells which program it is and its process id; the one refused finds it (F_OFD_GETLK gives the
//   place of a lock in the way, where it cannot give its process).
// A program that locks the whole file (as the programs of the last release did) meets every
// part. Locks go with the open file: a program that ends, however it ends, holds none.

#include <cstdint>
#include <optional>

#include "files/file_system.h"
#include "files/open_files.h"

namespace files {

constexpr uint64_t kLockPartsStart = uint64_t{1} << 40;  // past any file of 8 MiB records
constexpr ByteRange kWriterPart{kLockPartsStart, 1};
constexpr ByteRange kPendingPart{kLockPartsStart + 1, 1};
constexpr ByteRange kReadingPart{kLockPartsStart + 2, 1};
// The pending and reading parts together: the writer's moment, taken and let go in one call.
constexpr ByteRange kWritingMoment{kLockPartsStart + 1, 2};
// A byte no program of this system locks: a lock on it is a whole-file lock of another program.
constexpr ByteRange kWholeFileMark{kLockPartsStart + 3, 1};

// Takes the writer part through file `number`: kExclusive through a handle that writes
// (kBadFileMode for an input file), kShared through any. kTry: kInUse at once when another program
// holds it in the way (or the whole file); kWait: waits.
LockOutcome take_writer_part(OpenFiles& files, int number, LockKind kind, LockWait wait);
// Whether another program holds the writer part (or the whole file alone), seen through file
// `number`, which takes nothing.
bool writer_part_taken(OpenFiles& files, int number);

// The marks of holders: program k (from 1) with process p marks byte
// kHolderMarksStart + k * kMarksPerProgram + p.
constexpr uint64_t kHolderMarksStart = kLockPartsStart + (uint64_t{1} << 30);
constexpr uint64_t kMarksPerProgram = uint64_t{1} << 32;
constexpr int kMostPrograms = 7;

// Marks file `number` as held by program `program` (1 to kMostPrograms) with process id `process`,
// `kind` as the writer part it holds.
void take_holder_mark(OpenFiles& files, int number, int program, uint64_t process, LockKind kind);
// The program and process of a holder's mark that another program holds, seen through file
// `number`: nothing when none does (a whole-file lock of another program holds no mark).
struct HolderMark {
  int program = 0;
  uint64_t process = 0;
};
std::optional<HolderMark> holder_mark(OpenFiles& files, int number);

// The reading part, shared, through file `number` (any open file of the data file). A writer in
// its moment is waited for, kTry or kWait: it ends its moment by itself. kTry: kInUse when another
// program holds the whole file alone (one of the last release writing); kWait waits for it too.
LockOutcome begin_reading(OpenFiles& files, int number, LockWait wait);
// Lets go of the reading part of file `number` (nothing when it holds none).
void end_reading(OpenFiles& files, int number);

// The writer's moment through file `number`, which holds the writer part: waits until the readers
// that are in have read, and keeps new ones out until end_writing_moment.
void begin_writing_moment(OpenFiles& files, int number);
void end_writing_moment(OpenFiles& files, int number);

// Makes every write to a record file of `files` from now on a writing moment taken through file
// `number` (the writer part's holder): taken before the first write, let go once every file
// written since is synced or closed. 0 turns it off (and lets go of a moment held).
void write_in_moments(OpenFiles& files, int number);

// A save of several steps made in one moment: while one of these is alive, a moment taken is not
// let go when every file is synced, but when this ends (if every file is synced by then), so that
// a write after a sync needs no moment of its own (two lock calls a save instead of four). Readers
// wait the whole save out; what they read is the same as with a moment per step.
class OneMoment {
 public:
  explicit OneMoment(OpenFiles& files);
  ~OneMoment();
  OneMoment(const OneMoment&) = delete;
  OneMoment& operator=(const OneMoment&) = delete;

 private:
  OpenFiles& files_;
};

}  // namespace files
