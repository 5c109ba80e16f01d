// Database selection: the header files of drive B listed on the screen, their ".HDR" endings
// erased from the screen itself, the chosen name read and its header file test-opened.

#include <string>

#include "console/console.h"
#include "database/formats.h"
#include "entry/procedures.h"
#include "entry/steps.h"
#include "files/open_files.h"
#include "program/database_listing.h"
#include "program/error_trap.h"

namespace entry {

namespace {

constexpr int kHeaderFile = 1;

// "CAN'T FIND A HEADER FILE": after a key the failed step (the listing or the open) runs again.
program::Verdict listing_failed(Vesprano& v) {
  console::Console& c = v.rt.console;
  console::clear_screen(c);
  console::print_line(c, "CAN'T FIND A HEADER FILE");
  console::print_line(c);
  console::print_text(c, "PRESS ANY KEY TO TRY AGAIN ");
  console::read_keys(c, 1);
  console::write_line_end(c);
  return program::Verdict::kRetry;
}

program::Verdict open_failed(Vesprano& v) {
  console::Console& c = v.rt.console;
  console::print_line(c);
  console::print_line(c, "Can't find file " + v.shared.database_name);
  console::print_line(c);
  return listing_failed(v);
}

}  // namespace

void select_database(Vesprano& v) {
  program::arm_handler(v.rt, [&v] { return listing_failed(v); });
  console::clear_screen(v.rt.console);
  program::list_databases(
      v.rt, 1,
      {.list = step::kListDatabases, .read_back = step::kReadBackRow, .erase = step::kEraseEnding});

  program::run_step(v.rt, step::kPlaceNamePrompt,
                    [&] { console::move_cursor(v.rt.console, 10, 1); });
  for (;;) {
    v.shared.database_name = console::read_line(v.rt.console, "Which file would you like to use? ");
    if (v.shared.database_name.size() <= 8) break;
    console::print_line(v.rt.console);
    console::print_line(v.rt.console, "File name too long");
    console::print_line(v.rt.console);
  }
  v.shared.database_name = "B:" + v.shared.database_name;

  program::arm_handler(v.rt, [&v] { return open_failed(v); });
  program::run_step(v.rt, step::kTestHeaderOpen, [&] {
    files::open_input(v.rt.files, kHeaderFile, database::header_file_name(v.shared.database_name));
  });
  files::close_all(v.rt.files);
  arm_error_recovery(v);
}

}  // namespace entry
