// SPDX-License-Identifier: MIT
// Error recovery: the handler armed for the whole run, except during the database selection.

#include "entry/recovery.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "entry/loading.h"
#include "entry/saving.h"
#include "entry/startup_menu.h"
#include "entry/steps.h"
#include "files/errors.h"
#include "files/numbers.h"
#include "program/error_trap.h"

namespace entry {

namespace {

void show_leaving(Vesprano& v, std::string_view reason, std::string_view indent) {
  console::clear_screen(v.rt.console);
  console::print_line(v.rt.console, reason);
  console::print_line(v.rt.console);
  console::print_line(v.rt.console, std::string(indent) + "Leaving VESPRANO");
}

// Whether a failure at `step` lost the record being saved (add or modify mode).
bool saving_a_record(int step) {
  return step >= step::kFillDataRecord && step <= step::kComposeRecord;
}

// A full disk: a record saved in place is put back as it stood; the database is closed off with
// end markers in both files at the current position of add mode, which no record written before
// stands on (the record under way is given up, even once committed, when it could not be made
// durable), or where they already stand when a record was saved in place (its current position
// names a record). If even that finds no room, the files stay as they were. The user is told (a
// record that could not be put back whole by its position), and only after a key does the
// operation that was interrupted go on.
[[noreturn]] void close_off_full_disk(Vesprano& v) {
  console::Console& c = v.rt.console;
  const bool record_lost = saving_a_record(program::step_number(v.rt));
  const float replaced_position = v.replaced.position;
  const bool put_back = put_back_replaced(v);
  show_leaving(v, "Disk full", "");
  const float position = std::max(v.current_position, v.end_position);
  if (try_end_markers_at(v, position)) v.end_position = position;
  console::print_line(c);
  if (record_lost) console::print_line(c, "The record was not saved");
  if (!put_back) {
    console::print_line(c, "Record # " + std::to_string(files::round_to_whole(replaced_position)) +
                               " could not be put back as it was");
  }
  console::print_line(c, "Press any key to continue ");
  console::read_keys(c, 1);
  program::resume_at(v.rt, resume::kAfterDiskFull);
}

program::Verdict recover(Vesprano& v) {
  const int error = program::error_number(v.rt);
  const int step = program::step_number(v.rt);
  // The database is neither loaded nor written yet: the standard error report tells the failure.
  if (step == step::kFinishReplace) return program::Verdict::kNotHandled;
  if (error == errors::kFileNotFound && step == step::kOpenHeader) {
    show_leaving(v, "Can't find HDR file in drive B", std::string(9, ' '));
    exit_path(v, "Can't find HDR file in drive B");
  }
  if (error == errors::kInputPastEnd) {
    show_leaving(v, "Can't find data in drive B", std::string(9, ' '));
    exit_path(v, "Can't find data in drive B");
  }
  if (error == errors::kDiskFull) close_off_full_disk(v);
  if (error == errors::kDiskNotReady) {
    console::clear_screen(v.rt.console);
    console::print_line(v.rt.console, "Can't find disk ");
    console::print_line(v.rt.console);
    console::print_line(v.rt.console, "Press any key to continue ");
    console::read_keys(v.rt.console, 1);
    console::clear_screen(v.rt.console);
    return program::Verdict::kRetry;
  }
  return program::Verdict::kNotHandled;
}

}  // namespace

void arm_error_recovery(Vesprano& v) {
  program::arm_handler(v.rt, [&v] { return recover(v); });
}

}  // namespace entry
