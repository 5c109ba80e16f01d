// SPDX-License-Identifier: MIT
// Start-up: the notice of the mode, the listing of drive B read back from the screen, the source
// database found, the result name settled, then the copy loop.

#include "split/startup.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "files/disk_actions.h"
#include "files/drives.h"
#include "files/open_files.h"
#include "program/copy_result.h"
#include "program/database_listing.h"
#include "program/database_lock.h"
#include "program/database_name.h"
#include "program/error_trap.h"
#include "program/hand_over.h"
#include "program/start_of_run.h"
#include "split/copy_loop.h"
#include "split/error_handler.h"
#include "split/locks.h"
#include "split/steps.h"

namespace split {

namespace {

using console::print_line;

constexpr int kTestFile = 1;
constexpr size_t kLongestName = 8;
constexpr int kFirstReadBackRow = 8;

bool is_no(std::string_view key) {
  return key == "N" || key == "n";
}

void show_split_notice(console::Console& c) {
  print_line(c, "IN ORDER TO SPLIT A FILE, IT MUST BE SORTED BY THE FIELD YOU WANT TO SPLIT BY.");
  print_line(c);
  console::print_text(
      c, "IF THE FILE IS NOT SORTED, TYPE <N> AND ENTER KALIDOR IN ORDER TO SORT THE FILE.");
  for (int i = 0; i < 4; ++i) print_line(c);
  print_line(c, "IF THE FILE IS ALREADY SORTED, ");
  print_line(c, "   PLACE THE SORTED FILE IN DRIVE 'B' AND A BLANK FORMATTED DISK IN DRIVE 'A',");
  print_line(c);
  print_line(c, std::string(23, ' ') + "and TYPE ANY KEY TO CONTINUE");
}

void show_purge_notice(console::Console& c) {
  print_line(c, "TO BEGIN DELETING, PUT A BLANK FORMATTED DISK IN DRIVE A");
  print_line(c);
  print_line(c, "IF YOU DON'T WANT TO DELETE TYPE <N>");
  print_line(c);
  print_line(c, "PRESS ANY KEY TO CONTINUE");
}

// Reads a name behind `prompt` (after an empty line) until it has at most 8 characters, so that
// its files are always names of their own on their drive.
std::string ask_name(Torvalk& t, std::string_view prompt) {
  for (;;) {
    print_line(t.rt.console);
    std::string name = console::read_line(t.rt.console, prompt);
    if (name.size() <= kLongestName) return name;
    print_line(t.rt.console);
    print_line(t.rt.console, "File name too long");
  }
}

// Whether the data file of the database `name` ("B:MAIL") opens for reading: any failure means
// no. With `lock_shared`, the database found is also held with writers kept out and its data file
// stays open as the source lock file; a database another program writes counts as not found.
bool existence_test(Torvalk& t, const std::string& name, bool lock_shared = false) {
  const int number = lock_shared ? kSourceLockFile : kTestFile;
  files::close_file(t.rt.files, number);  // the lock of an earlier test goes
  t.found = !program::step_failed([&] {
    const program::DatabaseName database = program::database_name_of(name);
    // A missing file is the usual answer here: told by looking, not by a failed open.
    const files::FilePlace data =
        files::locate_file(t.rt.files, database.file(program::DatabaseFile::kData));
    t.found = data.exists;
    if (t.found && lock_shared) {
      t.found =
          program::open_database(t.rt.files, number, data, program::DatabaseUse::kReadUnchanged,
                                 files::LockWait::kTry, "TORVALK") == files::LockOutcome::kLocked;
    } else if (t.found) {
      files::open_input_at(t.rt.files, number, data);
    }
  }) && t.found;
  if (!lock_shared || !t.found) files::close_file(t.rt.files, number);
  return t.found;
}

// Lists drive B until the source's data file opens. In mode 0 the name is asked each time; in
// modes 1 and 2 the user puts the disk in and presses a key, or types N to go back.
void find_source(Torvalk& t) {
  for (;;) {
    // The listing stands below the notice.
    program::list_databases(t.rt, kFirstReadBackRow,
                            {.list = step::kListDatabases,
                             .read_back = step::kReadBackRow,
                             .erase = step::kReadBackRow});
    if (t.shared.operation_mode == 0) {
      t.shared.database_name = ask_name(t, "WHAT FILE DO YOU WANT TO SPLIT? ");
    }
    if (existence_test(t, "B:" + t.shared.database_name, true) &&
        (!finish_left_replace(t, "B:" + t.shared.database_name, step::kFinishSourceReplace, true) ||
         existence_test(t, "B:" + t.shared.database_name, true))) {
      return;
    }
    print_line(t.rt.console);
    print_line(t.rt.console, "CAN'T FIND " + t.shared.database_name + " ON DRIVE B");
    print_line(t.rt.console);
    if (t.shared.operation_mode != 0) {
      print_line(t.rt.console, "TYPE <N> TO GO BACK, ANY OTHER KEY TO TRY AGAIN");
      if (is_no(console::read_keys(t.rt.console, 1))) hand_back(t, step::kBackAtMissingSource);
    }
  }
}

// True when a file of the new database would be a file of the source, or a link
// (program/copy_result.h). A name that is none reaches no file.
bool target_is_source(Torvalk& t) {
  program::DatabaseName source;
  program::DatabaseName target;
  if (program::step_failed([&] {
        source = program::database_name_of("B:" + t.shared.database_name);
        target = program::database_name_of("A:" + t.result_name);
      })) {
    return false;
  }
  return program::result_is_source(t.rt.files, source, target);
}

bool target_is_linked(Torvalk& t) {
  program::DatabaseName target;
  if (program::step_failed([&] { target = program::database_name_of("A:" + t.result_name); })) {
    return false;
  }
  return program::result_is_linked(t.rt.files, target);
}

// "... ALREADY EXISTS ON DRIVE A" and the question until it is answered: true for yes.
bool replace_confirmed(Torvalk& t) {
  for (;;) {
    print_line(t.rt.console, t.result_name + " ALREADY EXISTS ON DRIVE A");
    const std::string answer =
        console::read_line(t.rt.console, "DO YOU WANT TO REPLACE THIS FILE? (Y/N)");
    // The first character answers.
    const program::Answer first = program::answer_of(std::string_view(answer).substr(0, 1));
    if (first != program::Answer::kNeither) return first == program::Answer::kYes;
  }
}

// "... IS IN USE": another program holds the database of the new name.
void report_target_in_use(Torvalk& t) {
  print_line(t.rt.console, t.result_name + " IS IN USE");
}

// The checks of a typed new name, with one listing of drive A for all of them: whether its data
// file is there, then the message when a file of it is a file of the source or a link. False
// after a message.
bool result_name_usable(Torvalk& t, bool* exists) {
  const files::ListingsKept one_listing(t.rt.files);
  *exists = existence_test(t, "A:" + t.result_name);
  if (target_is_source(t)) {
    print_line(t.rt.console, t.result_name + " IS THE FILE BEING COPIED");
    return false;
  }
  if (target_is_linked(t)) {
    print_line(t.rt.console, t.result_name + " IS A LINK TO ANOTHER FILE");
    return false;
  }
  return true;
}

// Asks for the new database's name until it is free on drive A or may be replaced; one that is
// there is locked then, and one another program holds is asked again.
void settle_result_name(Torvalk& t) {
  for (;;) {
    t.result_name = ask_name(t, "WHAT WOULD YOU LIKE TO NAME THE RESULTING FILE? ");
    bool exists = false;
    if (!result_name_usable(t, &exists)) continue;
    if (exists && !replace_confirmed(t)) continue;
    if (!exists) return;
    if (lock_target(t, step::kLockTarget) &&
        (!finish_left_replace(t, "A:" + t.result_name, step::kFinishTargetReplace, false) ||
         lock_target(t, step::kLockTarget))) {
      return;
    }
    report_target_in_use(t);
  }
}

}  // namespace

bool purging(const Torvalk& t) {
  return t.shared.operation_mode == 2;
}

void hand_back(Torvalk& t, int step) {
  program::hand_over(t.rt, t.shared, "VESPRANO", step);
}

void start_up(Torvalk& t) {
  console::Console& c = t.rt.console;
  t.activity_word = purging(t) ? "DELETEING FROM" : "";
  console::clear_screen(c);
  files::close_all(t.rt.files);
  arm_error_handler(t);
  if (purging(t)) {
    show_purge_notice(c);
  } else {
    show_split_notice(c);
  }
  if (is_no(console::read_keys(c, 1))) hand_back(t, step::kBackAtNotice);
  find_source(t);
  const std::string source_name = t.shared.database_name;
  for (;;) {
    settle_result_name(t);
    t.shared.database_name = "B:" + source_name;
    record_copy_loop(t);
    // The new data file was made by another program meanwhile, and it holds it.
    t.shared.database_name = source_name;
    report_target_in_use(t);
  }
}

program::Outcome run_torvalk(const program::Machine& machine, Torvalk& t) {
  t.shared = machine.shared;
  return program::run_program("torvalk", machine, t.rt, t.shared, [&] { start_up(t); });
}

program::Outcome run_torvalk_program(const program::Machine& machine) {
  Torvalk t;
  return run_torvalk(machine, t);
}

}  // namespace split
