// SPDX-License-Identifier: MIT
#pragma once
// KALIDOR, the database manager: creates, indexes, sorts, checks, exports and imports databases,
// from the command line (manager/command_line/) or on the screen (manager/screen/), both through
// the operations of manager/operations/. main() names its run function through
// program::main_of; tests run both fronts in-process.

#include <string>
#include <vector>

#include "manager/command_line/run_command_line.h"
#include "manager/screen/kalidor_screen.h"
#include "program/outcome.h"
#include "program/run_program.h"

namespace manager {

// Whether a start with these arguments is the screen program: none given, or `browse NAME`. Any
// other arguments make it a command, run without the terminal.
bool uses_screen(const std::vector<std::string>& arguments);

// The run function main() names: a command without the terminal, else the screen program (the
// browse of NAME alone for `browse NAME`).
program::Outcome run_kalidor_program(const program::Machine& machine);

}  // namespace manager
