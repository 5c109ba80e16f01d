// SPDX-License-Identifier: MIT
#include "program/error_trap.h"

#include <string>
#include <utility>

#include "errors/failure.h"
#include "files/open_files.h"

namespace program {

// A failure caught by run_step goes to handle_failure, which records it in `rt.trap` and calls the
// handler. Control then returns for a retry or leaves as an exception, ResumeAt or ProgramStop.
// The trap stays active while the handler runs, so a further failure meanwhile gets the standard
// report instead of a second call of the handler.
void arm_handler(Runtime& rt, std::function<Verdict()> handler) {
  rt.trap.handler = std::move(handler);
}

int error_number(const Runtime& rt) {
  return rt.trap.error_number;
}
int step_number(const Runtime& rt) {
  return rt.trap.step_number;
}
int os_error(const Runtime& rt) {
  return rt.trap.os_error;
}

void resume_at(Runtime& rt, int target) {
  // Cleared before the throw; left set, the next failure after resuming would end the program
  // without asking the handler.
  rt.trap.active = false;
  throw ResumeAt{target};
}

void handle_failure(Runtime& rt, int step, const errors::Failure& failure) {
  // The report never returns, so what follows runs only with a handler armed and idle.
  if (!rt.trap.handler || rt.trap.active) {
    standard_error_report(rt, failure.error_number, step);
  }
  rt.trap.active = true;
  rt.trap.error_number = failure.error_number;
  rt.trap.os_error = failure.os_error;
  rt.trap.step_number = step;
  // A copy: the handler may arm another handler while it runs.
  std::function<Verdict()> handler = rt.trap.handler;
  if (handler() == Verdict::kRetry) {
    rt.trap.active = false;
    return;
  }
  standard_error_report(rt, rt.trap.error_number, rt.trap.step_number);
}

void standard_error_report(Runtime& rt, int error_number, int step_number) {
  const std::string report =
      std::string(errors::error_message(error_number)) + " in line " + std::to_string(step_number);
  console::write_line_end(rt.console);
  console::write_text(rt.console, report);
  console::write_line_end(rt.console);
  Outcome outcome;
  outcome.kind = StopKind::kErrorReport;
  outcome.exit_status = 1;
  outcome.error_number = error_number;
  outcome.step_number = step_number;
  outcome.message = report;
  end_program(rt, std::move(outcome));
}

void end_program(Runtime& rt, Outcome outcome) {
  files::close_all(rt.files);
  console::reset_console(rt.console);
  throw ProgramStop{std::move(outcome)};
}

}  // namespace program
