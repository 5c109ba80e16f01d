// SPDX-License-Identifier: MIT
// Database selection: the header files of drive B listed on the screen, their ".HDR" endings
// erased from the screen itself, the chosen name read and its header file test-opened.

#include "entry/database_selection.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "database/formats.h"
#include "entry/recovery.h"
#include "entry/steps.h"
#include "files/open_files.h"
#include "program/database_listing.h"
#include "program/database_name.h"
#include "program/error_trap.h"
#include "program/resume_point.h"

namespace entry {

namespace {

constexpr int kHeaderFile = 1;

constexpr uint8_t kCtrlBreak = 3;
constexpr uint8_t kEsc = 27;
constexpr int kHintRow = 5;
constexpr std::string_view kRetryHint = "(ESC: BACK TO THE LIST OF FILES   CTRL-C: END VESPRANO)";

// "CAN'T FIND A HEADER FILE": after a key the failed step (the listing or the open) runs again.
// The way out stands on a row of its own while the screen waits: Esc starts the selection again
// from the listing, Ctrl-Break ends the program.
program::Verdict listing_failed(Vesprano& v) {
  console::Console& c = v.rt.console;
  console::clear_screen(c);
  console::print_line(c, "CAN'T FIND A HEADER FILE");
  console::print_line(c);
  console::print_text(c, "PRESS ANY KEY TO TRY AGAIN ");
  const int row = console::cursor_row(c);
  const int column = console::cursor_column(c);
  console::move_cursor(c, kHintRow, 1);
  console::print_text(c, kRetryHint);
  console::move_cursor(c, row, column);
  const auto key = static_cast<uint8_t>(console::read_keys(c, 1)[0]);
  // The hint goes once a key is in: a listing the retry makes comes below the messages, and
  // after Ctrl-Break the shell does.
  console::move_cursor(c, kHintRow, 1);
  console::print_text(c, std::string(kRetryHint.size(), ' '));
  console::move_cursor(c, row, column);
  if (key == kCtrlBreak) console::stop_on_break(c);
  if (key == kEsc) program::resume_at(v.rt, resume::kChooseAgain);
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
  program::repeat_with_resume_point(resume::kChooseAgain, [&] {
    program::arm_handler(v.rt, [&v] { return listing_failed(v); });
    console::clear_screen(v.rt.console);
    program::list_databases(v.rt, 1,
                            {.list = step::kListDatabases,
                             .read_back = step::kReadBackRow,
                             .erase = step::kEraseEnding});

    program::run_step(v.rt, step::kPlaceNamePrompt,
                      [&] { console::move_cursor(v.rt.console, 10, 1); });
    for (;;) {
      v.shared.database_name =
          console::read_line(v.rt.console, "Which file would you like to use? ");
      if (v.shared.database_name.size() <= 8) break;
      console::print_line(v.rt.console);
      console::print_line(v.rt.console, "File name too long");
      console::print_line(v.rt.console);
    }
    v.shared.database_name = "B:" + v.shared.database_name;

    program::arm_handler(v.rt, [&v] { return open_failed(v); });
    program::run_step(v.rt, step::kTestHeaderOpen, [&] {
      files::open_input(
          v.rt.files, kHeaderFile,
          program::database_name_of(v.shared.database_name).file(program::DatabaseFile::kHeader));
    });
    return program::Round::kDone;
  });
  files::close_all(v.rt.files);
  arm_error_recovery(v);
}

}  // namespace entry
