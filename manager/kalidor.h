// SPDX-License-Identifier: MIT
#pragma once
// KALIDOR, the database manager: creates, indexes, sorts, checks, exports and imports databases,
// from the command line or on the screen. main() names its run function through
// program::main_of; tests run both fronts in-process.

#include <string>
#include <vector>

#include "console/esc_prefix.h"
#include "handoff/handoff.h"
#include "manager/database_name.h"
#include "program/error_trap.h"
#include "program/outcome.h"
#include "program/run_program.h"

namespace manager {

// Whether a start with these arguments is the screen program: none given. Any argument makes it
// a command, run without the terminal.
bool uses_screen(const std::vector<std::string>& arguments);

// Runs the command of `machine.arguments` (options anywhere, as getopt_long takes them) and
// gives the exit status: 0 done (also for --help and --version, on `machine.output`), 1 refused
// or failed ("kalidor: COMMAND: WHAT: reason" lines on `machine.errors`; for check, the problems
// on `machine.output`; also when standard output could not be written), 2 a wrong command line
// (one line naming the bad word and where help is), 3 the database is in use by another program
// (one line naming it, nothing written; "--wait" waits instead), 70 a failure outside every
// numbered step (a fault of the program). `machine.input` is read for "import NAME -".
int run_command_line(const program::Machine& machine);

// The values of the screen program.
struct Kalidor {
  program::Runtime rt;              // console, open files, error trap
  handoff::SharedVariables shared;  // `database name` and `operation mode`
  bool chosen = false;              // a database is chosen
  DatabaseName database;            // the chosen database (drive A or B)
  std::string summary;              // its fields and records, or what is wrong with it
  std::string doing;                // what is under way, shown above a failure
  bool started = false;             // the handed database was looked at
  bool failed = false;              // a failure resumed at the menu, not shown yet
  bool menu_shown = false;          // the menu is on the screen
  console::EscPrefix esc_prefix;    // the menu's last key was Esc, and when
};

// Runs the screen program until it ends or hands over to VESPRANO; the outcome holds the shared
// variables as they were then.
program::Outcome run_kalidor(const program::Machine& machine, Kalidor& k);

// The run function main() names: a command without the terminal, else the screen program.
program::Outcome run_kalidor_program(const program::Machine& machine);

}  // namespace manager
