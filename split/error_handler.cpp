// SPDX-License-Identifier: MIT
// The error handler: armed for the whole run, it reports a failure with its error number and the
// number of the failing step, beeps and ends the program. It never resumes and never hands back.

#include "split/error_handler.h"

#include <string>

#include "console/console.h"
#include "files/errors.h"
#include "program/error_trap.h"

namespace split {

namespace {

[[noreturn]] void report_and_end(Torvalk& t) {
  const int error = program::error_number(t.rt);
  const int step = program::step_number(t.rt);
  console::print(t.rt.console, {console::text_item("Error number "), console::number_item(error),
                                console::text_item(" has occurred in line "),
                                console::number_item(step, console::Separator::kLineEnd)});
  console::beep(t.rt.console);
  program::Outcome outcome;
  outcome.kind = program::StopKind::kErrorReport;
  outcome.exit_status = 1;
  outcome.error_number = error;
  outcome.step_number = step;
  outcome.message = "Error number " + std::to_string(error) + " has occurred in line " +
                    std::to_string(step) + " (" + std::string(errors::error_message(error)) + ")";
  program::end_program(t.rt, std::move(outcome));
}

}  // namespace

void arm_error_handler(Torvalk& t) {
  program::arm_handler(t.rt, [&t]() -> program::Verdict { report_and_end(t); });
}

}  // namespace split
