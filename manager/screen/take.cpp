// SPDX-License-Identifier: MIT
// F7 TAKE A DATABASE FROM DRIVE A: a result TORVALK left on drive A becomes a database on drive
// B, through the move of the command line, with the question before a database is replaced.

#include <string>

#include "console/console.h"
#include "files/list_files.h"
#include "manager/operations/counted.h"
#include "manager/operations/moving.h"
#include "manager/operations/steps.h"
#include "manager/screen/screen.h"
#include "program/database_name.h"
#include "program/start_of_run.h"

namespace manager {

namespace {

using console::print_line;

// A name typed for one drive: without a drive prefix, or with that drive's.
bool typed_on_drive(Kalidor& k, const std::string& typed, char drive, DatabaseName* name) {
  const bool prefixed = program::has_drive_prefix(typed);
  if (!typed_database(k, prefixed ? typed : std::string(1, drive) + ":" + typed, name)) {
    return false;
  }
  if (name->drive == drive) return true;
  print_line(k.rt.console, "THAT IS NO NAME ON DRIVE " + std::string(1, drive));
  return false;
}

// Asks `question` until Y or N (either case) is typed; beeps at any other key.
bool yes_to(Kalidor& k, const std::string& question) {
  for (;;) {
    console::print_text(k.rt.console, question);
    const program::Answer answer = program::answer_of(console::read_keys(k.rt.console, 1));
    console::write_line_end(k.rt.console);
    if (answer != program::Answer::kNeither) return answer == program::Answer::kYes;
    console::beep(k.rt.console);
  }
}

}  // namespace

void take_dialogue(Kalidor& k) {
  console::Console& c = k.rt.console;
  console::clear_screen(c);
  print_line(c, "TAKE A DATABASE FROM DRIVE A");
  print_line(c);
  k.doing = "TAKE A DATABASE FROM DRIVE A";
  program::run_step(k.rt, step::kListDriveA,
                    [&] { files::list_files(c, k.rt.files.drives, *k.rt.files.fs, "A:*.HDR"); });
  print_line(c);
  DatabaseName from;
  for (;;) {
    const std::string typed = console::read_line(c, "WHICH DATABASE ON DRIVE A? ");
    if (typed.empty()) return;
    if (typed_on_drive(k, typed, 'A', &from)) break;
  }
  DatabaseName to;
  for (;;) {
    const std::string typed =
        console::read_line(c, "ITS NAME ON DRIVE B (ENTER: " + from.base + ")? ");
    if (typed_on_drive(k, typed.empty() ? from.base : typed, 'B', &to)) break;
  }
  const std::string what = "CAN'T TAKE " + from.text() + " TO " + to.text();
  bool exists = false;
  if (!attempt(k, what, [&] {
        for (program::DatabaseFile kind :
             {program::DatabaseFile::kHeader, program::DatabaseFile::kData,
              program::DatabaseFile::kIndex}) {
          exists = exists || database_file(k.rt, to, kind).exists;
        }
      })) {
    return;
  }
  if (exists && !yes_to(k, to.text() + " EXISTS. REPLACE IT? (Y/N) ")) return;
  print_line(c);
  print_line(c, "TAKING " + from.text() + " TO " + to.text());
  c.terminal->show(c.screen);
  MoveResult result;
  if (!attempt(k, what, [&] { result = move_database(k.rt, from, to, exists); })) return;
  choose_this(k, to);
  show_and_wait(k, {from.text() + " IS NOW " + to.text() + ": " +
                    counted(result.records, "RECORD", "RECORDS") +
                    (result.index_built ? ", ITS INDEX BUILT" : "")});
}

}  // namespace manager
