// The error handler: armed for the whole run, it reports a failure with its error number and the
// number of the failing step, beeps and ends the program. It never resumes and never hands back.

#include <string>

#include "console/console.h"
#include "files/error_trap.h"
#include "files/errors.h"
#include "split/procedures.h"

namespace split {

namespace {

[[noreturn]] void report_and_end(Torvalk& t) {
  const int error = files::error_number(t.rt);
  const int step = files::step_number(t.rt);
  console::print(t.rt.console, {console::text_item("Error number "), console::number_item(error),
                                console::text_item(" has occurred in line "),
                                console::number_item(step, console::Separator::kLineEnd)});
  console::beep(t.rt.console);
  files::Outcome outcome;
  outcome.kind = files::StopKind::kErrorReport;
  outcome.exit_status = 1;
  outcome.error_number = error;
  outcome.step_number = step;
  outcome.message = "Error number " + std::to_string(error) + " has occurred in line " +
                    std::to_string(step) + " (" + std::string(files::error_message(error)) + ")";
  files::end_program(t.rt, std::move(outcome));
}

}  // namespace

void arm_error_handler(Torvalk& t) {
  files::arm_handler(t.rt, [&t]() -> files::Verdict { report_and_end(t); });
}

}  // namespace split
