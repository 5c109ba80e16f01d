// SPDX-License-Identifier: MIT
#include "program/database_lock.h"

#include <unistd.h>

#include <array>
#include <cerrno>

#include "errors/failure.h"
#include "files/errors.h"
#include "files/lock_parts.h"

namespace program {

namespace {

// How often a name that names another file once the part is held is opened afresh before the
// database counts as in use: each time means it was replaced in the moment between.
constexpr int kMostReopenings = 8;

// The programs a holder's mark can name, by their number from 1.
constexpr std::array<std::string_view, 3> kPrograms = {"VESPRANO", "TORVALK", "KALIDOR"};

// Numbers count from 1, so TORVALK at index 1 gives 2. An unknown name gives 0, which
// database_holder takes as a holder it cannot name.
int program_number(std::string_view program) {
  for (size_t i = 0; i < kPrograms.size(); ++i) {
    if (kPrograms[i] == program) return static_cast<int>(i) + 1;
  }
  return 0;
}

// Whether the drive's name of the data file still names the open file `number`, and it has no
// other name when it is to be written.
bool still_named(files::OpenFiles& files, int number, const files::FilePlace& data,
                 DatabaseUse use) {
  const files::FileFacts facts = files::describe_file(files, number);
  if (facts.kind != files::FileKind::kFile) errors::raise_error(errors::kFileNotFound);
  if (use == DatabaseUse::kWrite && facts.names != 1) {
    files::check_open(EMLINK, files::OpenHow::kReadWrite);  // a second name came meanwhile
  }
  files::FileIdentity named;
  const int status = files.fs->identity(data.folder, data.name, &named);
  // A name that is gone is no failure here: false sends the caller round to open it again. Other
  // statuses go to check_disk.
  if (status == ENOENT) return false;
  files::check_disk(status);
  // A lock belongs to the open file, not to its name, so the two identities must match before the
  // lock says anything about the database.
  return named == facts.identity;
}

}  // namespace

DatabasePlaces locate_database(files::OpenFiles& files, const DatabaseName& name) {
  const files::ListingsKept kept(files);
  return DatabasePlaces{files::locate_file(files, name.file(DatabaseFile::kHeader)),
                        files::locate_file(files, name.file(DatabaseFile::kData)),
                        files::locate_file(files, name.file(DatabaseFile::kIndex))};
}

// Opens the data file as `number`, takes the part that `use` asks for, and only then checks the
// name. The check must follow the lock: a file replaced between opening and locking would leave
// this program holding the old one. kInUse always leaves `number` closed.
files::LockOutcome open_database(files::OpenFiles& files, int number, const files::FilePlace& data,
                                 DatabaseUse use, files::LockWait wait, std::string_view program,
                                 bool make) {
  files::FilePlace place = data;
  for (int opening = 0; opening < kMostReopenings; ++opening) {
    // Also drops the outdated file of the round before.
    files::close_file(files, number);
    if (use != DatabaseUse::kWrite) {
      files::open_input_at(files, number, place);
    } else {
      if (!place.exists && !make) errors::raise_error(errors::kFileNotFound);
      files::open_record_at(files, number, place, 0, false);
    }
    // Set on the local copy; the caller's `data` keeps what it said.
    place.exists = true;  // it is there now, made or found
    const files::LockOutcome outcome =
        use == DatabaseUse::kRead
            ? files::begin_reading(files, number, wait)
            : files::take_writer_part(files, number,
                                      use == DatabaseUse::kWrite ? files::LockKind::kExclusive
                                                                 : files::LockKind::kShared,
                                      wait);
    // `wait` was already applied by the lock call, so a part in use ends the attempt at once. Only
    // a replaced file uses up another round.
    if (outcome == files::LockOutcome::kInUse) {
      files::close_file(files, number);
      return outcome;
    }
    if (still_named(files, number, place, use)) {
      // Readers leave no mark, as they do not take the writer's part that database_holder tests.
      if (use != DatabaseUse::kRead) {
        files::take_holder_mark(
            files, number, program_number(program), static_cast<uint64_t>(::getpid()),
            use == DatabaseUse::kWrite ? files::LockKind::kExclusive : files::LockKind::kShared);
      }
      return files::LockOutcome::kLocked;
    }
  }
  files::close_file(files, number);
  return files::LockOutcome::kInUse;
}

// Opens afresh until the name and the open file agree, like open_database, but takes no lock
// itself and raises kFileAlreadyOpen when the rounds run out.
void open_held_file(files::OpenFiles& files, int number, const files::FilePlace& place,
                    int record_length, bool to_write) {
  const DatabaseUse use = to_write ? DatabaseUse::kWrite : DatabaseUse::kRead;
  for (int opening = 0; opening < kMostReopenings; ++opening) {
    files::close_file(files, number);
    files::open_record_at(files, number, place, record_length, !to_write);
    if (still_named(files, number, place, use)) return;
  }
  files::close_file(files, number);
  errors::raise_error(errors::kFileAlreadyOpen);
}

// Uses `number` for a short look and closes it before and after, so it must not be one that is
// still needed. No value means no data file or no writer's part taken.
std::optional<Holder> database_holder(files::OpenFiles& files, int number,
                                      const files::FilePlace& data) {
  if (!data.exists) return std::nullopt;
  files::close_file(files, number);
  files::open_input_at(files, number, data);
  std::optional<Holder> holder;
  if (files::writer_part_taken(files, number)) {
    holder = Holder{};
    const std::optional<files::HolderMark> mark = files::holder_mark(files, number);
    // A missing mark or a number outside 1 to 3 leaves the program empty, yet a holder is still
    // returned.
    if (mark && mark->program >= 1 && mark->program <= static_cast<int>(kPrograms.size())) {
      holder->program = std::string(kPrograms[static_cast<size_t>(mark->program - 1)]);
      holder->process = static_cast<long>(mark->process);
    }
  }
  files::close_file(files, number);
  return holder;
}

// Gives for example "TORVALK, process 412", or an empty string for a holder without a name.
std::string holder_words(const Holder& holder) {
  if (holder.program.empty()) return {};
  return holder.program + ", process " + std::to_string(holder.process);
}

}  // namespace program
