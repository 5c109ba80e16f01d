// SPDX-License-Identifier: MIT
#include "program/run_program.h"

#include <string>

#include "console/console.h"
#include "files/open_files.h"

namespace program {

namespace {

// Turns a fault into an outcome for the handlers below: files are closed before the console is
// reset, and the text travels in message because main_of prints it after the terminal is restored.
program::Outcome internal_fault(std::string_view name, program::Runtime& rt,
                                const std::string& fault) {
  files::close_all(rt.files);
  console::reset_console(rt.console);
  program::Outcome outcome;
  outcome.kind = program::StopKind::kInternalFault;
  outcome.exit_status = 70;
  outcome.message = std::string(name) + ": internal fault: " + fault;
  return outcome;
}

}  // namespace

program::Outcome run_program(std::string_view name, const Machine& machine, program::Runtime& rt,
                             const handoff::SharedVariables& shared,
                             const std::function<void()>& body) {
  console::start_console(rt.console, *machine.terminal);
  rt.files.fs = machine.fs;
  rt.files.drives = machine.drives;
  program::Outcome outcome;
  try {
    body();
    // end_program stops by throwing ProgramStop, so a body that returns takes the same path as one
    // that stopped itself.
    program::end_program(rt);  // reaching the end of the program ends it as end program does
  } catch (const program::ProgramStop& stop) {
    outcome = stop.outcome;
    files::close_all(rt.files);
  } catch (const console::Break&) {
    // Ctrl-Break ends the program from inside the console, which cannot close files.
    files::close_all(rt.files);
    console::reset_console(rt.console);
    outcome.kind = program::StopKind::kBreak;
    outcome.exit_status = 1;
  } catch (const program::ResumeAt& resume) {
    // A ResumeAt gets this far when no loop around its throw had the same target; for target 3 the
    // fault reads nowhere to resume at 3.
    outcome = internal_fault(name, rt, "nowhere to resume at " + std::to_string(resume.target));
  } catch (const errors::Failure& failure) {
    outcome = internal_fault(
        name, rt,
        "error " + std::to_string(failure.error_number) + " raised outside every numbered step");
  }
  // A hand-over keeps the values recorded when it was thrown; otherwise shared, being a reference,
  // is read as the body left it.
  if (outcome.kind != program::StopKind::kHandedOver) {
    outcome.database_name = shared.database_name;
    outcome.operation_mode = shared.operation_mode;
  }
  return outcome;
}

}  // namespace program
