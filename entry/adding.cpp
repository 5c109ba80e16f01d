// SPDX-License-Identifier: MIT
// Adding records: the record entry loop, blank fill and confirmation, saving, and add mode.

#include "entry/adding.h"

#include <string>
#include <vector>

#include "console/console.h"
#include "database/formats.h"
#include "entry/field_editor.h"
#include "entry/fields.h"
#include "entry/file_numbers.h"
#include "entry/form.h"
#include "entry/loading.h"
#include "entry/record_entry.h"
#include "entry/saving.h"
#include "entry/steps.h"
#include "files/numbers.h"
#include "files/open_files.h"
#include "program/error_trap.h"
#include "program/resume_point.h"
#include "program/start_of_run.h"

namespace entry {

namespace {

// The index names data records by four digits.
constexpr float kMostRecords = 9999;

bool database_full(const Vesprano& v) {
  return v.current_position > kMostRecords;
}

void tell_database_full(Vesprano& v) {
  place_cursor(v, step::kPlaceFullAnswer, form::kPromptRow, form::kPromptColumn);
  console::read_line(v.rt.console, "DATABASE IS FULL (press enter)", {.stay = true});
}

}  // namespace

void run_add_mode(Vesprano& v) {
  if (database_full(v)) {
    tell_database_full(v);  // nothing is written
    return;
  }
  // A full disk while a record is saved has closed the database off with end markers; the next
  // round is the next empty form (the record that found no room stays in the previous record for
  // F2). One while the end markers are written below goes back to the menu's resume point.
  program::repeat_with_resume_point(resume::kAfterDiskFull, [&] {
    if (database_full(v)) {
      tell_database_full(v);
      return program::Round::kDone;
    }
    if (fill_in_new_record(v) == EntryResult::kQuit) return program::Round::kDone;
    v.data_record_number = v.current_position;
    save_record(v, SaveKind::kNew);
    return program::Round::kAgain;
  });
  write_end_markers(v);
}

}  // namespace entry
