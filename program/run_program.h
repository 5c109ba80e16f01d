// SPDX-License-Identifier: MIT
#pragma once
// Running one program of the system from its start to its stop, the same way for every program:
// what it is started with (the Machine) and how whatever way it stops becomes its Outcome.
//
// A program's run function is
//     program::Outcome run_vesprano(const program::Machine& machine, Vesprano& v) {
//       v.shared = machine.shared;
//       return program::run_program("vesprano", machine, v.rt, v.shared, [&] {
//         start_up(v);    // arms the program's handler: program::arm_handler(v.rt, ...)
//         main_menu(v);   // never returns: every stop is thrown
//       });
//     }
// main() passes the real terminal, file system and drive folders (program/main_of.h); tests pass a
// scripted terminal and a temporary drive folder.

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal.h"
#include "files/drives.h"
#include "files/file_system.h"
#include "handoff/handoff.h"
#include "program/error_trap.h"
#include "program/outcome.h"

namespace program {

// What a program is started with.
struct Machine {
  console::Terminal* terminal = nullptr;  // null when the program runs without the terminal
  files::FileSystem* fs = nullptr;
  files::Drives drives;
  handoff::SharedVariables shared;     // as received from the program that started this one
  std::vector<std::string> arguments;  // the command line after the program's name
  std::ostream* output = nullptr;      // standard output, for a run without the terminal
  std::ostream* errors = nullptr;      // standard error, for a run without the terminal
  std::istream* input = nullptr;       // standard input, for a run without the terminal
};

// Starts the console on the machine's terminal and the numbered files on its drives, runs `body`,
// and tells how the program stopped:
// - end program, a hand-over or the standard report: the outcome they threw (program::ProgramStop);
//   a body that returns ends as end program does;
// - Ctrl-Break (console::Break): kBreak, exit status 1; files closed, console reset;
// - a resume that no resume point took, or a failure raised outside every numbered step:
//   kInternalFault, exit status 70, a message naming `name` and the fault; files closed, console
//   reset. A failure outside a step is a fault of the program (every step that can fail carries a
//   number), so it is never passed to a handler as if it had one.
// Anything else (a test's own stop) passes on. Except after a hand-over, the outcome holds `shared`
// as it is at the stop. `machine.terminal` must be set.
program::Outcome run_program(std::string_view name, const Machine& machine, program::Runtime& rt,
                             const handoff::SharedVariables& shared,
                             const std::function<void()>& body);

}  // namespace program
