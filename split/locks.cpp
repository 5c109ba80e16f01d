// SPDX-License-Identifier: MIT
#include "split/locks.h"

#include "console/console.h"
#include "files/open_files.h"
#include "program/database_lock.h"
#include "program/database_name.h"
#include "program/database_replace.h"
#include "program/error_trap.h"

namespace split {

// A failure inside the step goes to the armed error handler; a lock outcome other than kLocked
// comes back as false, so the caller can ask for another name.
bool lock_target(Torvalk& t, int step, bool make) {
  files::OpenFiles& f = t.rt.files;
  const bool locked = program::run_step(t.rt, step, [&] {
    const program::DatabaseName target = program::database_name_of("A:" + t.result_name);
    const files::FilePlace data = files::locate_file(f, target.file(program::DatabaseFile::kData));
    return program::open_database(f, kTargetLockFile, data, program::DatabaseUse::kWrite,
                                  files::LockWait::kTry, "TORVALK",
                                  make) == files::LockOutcome::kLocked;
  });
  // File 5 must end up closed after a refusal: prepare_output takes an open one to mean the target
  // is already locked and skips locking.
  if (!locked) files::close_file(f, kTargetLockFile);
  return locked;
}

bool finish_left_replace(Torvalk& t, const std::string& name, int step, bool tell) {
  const program::ReplaceLeft left = program::run_step(t.rt, step, [&] {
    return program::finish_replace(t.rt.files, program::database_name_of(name));
  });
  if (left == program::ReplaceLeft::kNone) return false;
  // Still true when silent, since the caller must lock again either way.
  if (!tell) return true;
  console::print_line(t.rt.console, program::replace_left_note(name, left));
  console::print_line(t.rt.console);
  return true;
}

void close_all_but_locks(Torvalk& t) {
  for (int number = 1; number <= files::kMaxFileNumber; ++number) {
    // Files 4 and 5 keep their locks, while numbers 1 and 2, used for data and index during the
    // copy, become free for copy_header's two header files.
    if (number != kSourceLockFile && number != kTargetLockFile) {
      files::close_file(t.rt.files, number);
    }
  }
}

}  // namespace split
