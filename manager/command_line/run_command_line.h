// SPDX-License-Identifier: MIT
#pragma once
// KALIDOR's command line: `kalidor COMMAND OPERAND...`, run without the terminal.

#include "program/run_program.h"

namespace manager {

// Runs the command of `machine.arguments` (options anywhere, as getopt_long takes them) and
// gives the exit status: 0 done (also for --help and --version, on `machine.output`), 1 refused
// or failed ("kalidor: COMMAND: WHAT: reason" lines on `machine.errors`; for check, the problems
// on `machine.output`; also when standard output could not be written), 2 a wrong command line
// (one line naming the bad word and where help is), 3 the database is in use by another program
// (one line naming it, nothing written; "--wait" waits instead), 70 a failure outside every
// numbered step (a fault of the program). `machine.input` is read for "import NAME -".
int run_command_line(const program::Machine& machine);

}  // namespace manager
