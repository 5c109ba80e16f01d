// SPDX-License-Identifier: MIT
// The record entry loop shared by add and modify mode: the fields edited in turn, blank fill and
// the confirmation.

#include "entry/record_entry.h"

#include <string>
#include <vector>

#include "console/console.h"
#include "database/formats.h"
#include "entry/field_editor.h"
#include "entry/fields.h"
#include "entry/file_numbers.h"
#include "entry/form.h"
#include "entry/steps.h"
#include "files/numbers.h"
#include "files/open_files.h"
#include "program/error_trap.h"
#include "program/resume_point.h"
#include "program/start_of_run.h"

namespace entry {

namespace {

// Every field left empty becomes its width of blanks; values already set stay as they are.
void blank_fill(Vesprano& v) {
  program::run_step(v.rt, step::kBlankFill, [&] {
    for (int k = 1; k <= field_count(v); ++k) {
      std::string& value = v.entry_values[static_cast<size_t>(k - 1)];
      if (value.empty()) value = files::blanks(field_width(v, k));
    }
  });
}

// "Are all fields correct? (Y/N) ": true for Y or y, false for N or n; other keys beep and ask
// again.
bool confirmed(Vesprano& v) {
  console::Console& c = v.rt.console;
  for (;;) {
    print_at(v, step::kPlaceConfirmation, form::kPromptRow, form::kPromptColumn,
             "Are all fields correct? (Y/N) ");
    const std::string answer = console::read_keys(c, 1);
    place_cursor(v, step::kPlaceConfirmation, form::kPromptRow, form::kPromptColumn);
    console::print(c, {console::blanks_item(37)});
    const program::Answer given = program::answer_of(answer);
    if (given != program::Answer::kNeither) return given == program::Answer::kYes;
    console::beep(c);
  }
}

// A field 1 beginning with "\" would read as the index end marker and hide every record after it.
bool reads_as_end_marker(const Vesprano& v) {
  return database::is_end_marker(v.entry_values[0]);
}

}  // namespace

EntryResult record_entry_loop(Vesprano& v) {
  const int n = field_count(v);
  int k = 1;
  for (;;) {
    place_cursor(v, step::kPlaceFieldCursor, field_row(k), value_column(k));
    const FieldEdit edit = edit_field(v, k);
    if (edit.reason != ExitReason::kQuit) v.entry_values[static_cast<size_t>(k - 1)] = edit.value;
    switch (edit.reason) {
      case ExitReason::kNext:
      case ExitReason::kNextDown:
        k += 1;
        break;
      case ExitReason::kPrevious:
        k -= 1;
        break;
      case ExitReason::kFirst:
        k = 1;
        break;
      case ExitReason::kLast:
        k = n;
        break;
      case ExitReason::kFinish:
        blank_fill(v);
        k = n + 1;
        break;
      case ExitReason::kCopyField:
        copy_field_from_previous(v, k);
        break;
      case ExitReason::kCopyRecord:
        copy_entire_previous_record(v);
        k = 1;
        break;
      case ExitReason::kQuit:
        if (v.editor.quit_confirmed) return EntryResult::kQuit;
        break;
    }
    if (k < 1) {
      console::beep(v.rt.console);
      k = 1;
    }
    if (k > n) {
      blank_fill(v);
      k = 1;
      if (confirmed(v)) {
        if (!reads_as_end_marker(v)) return EntryResult::kAccepted;
        console::beep(v.rt.console);
        show_message(v, "CAN'T BEGIN WITH \\");
      }
    }
  }
}

EntryResult fill_in_new_record(Vesprano& v) {
  v.entry_values.assign(static_cast<size_t>(field_count(v)), std::string());
  draw_form(v);
  return record_entry_loop(v);
}

}  // namespace entry
