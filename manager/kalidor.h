#pragma once
// KALIDOR, the database manager: creates, indexes, sorts, checks, exports and imports databases,
// from the command line or on the screen. main() only wires the real terminal, the drive folders
// and the shared variables into a Machine; tests run both fronts in-process.

#include <iosfwd>
#include <string>
#include <vector>

#include "console/outcome.h"
#include "console/terminal.h"
#include "files/drives.h"
#include "files/error_trap.h"
#include "files/file_system.h"
#include "handoff/handoff.h"
#include "manager/database_name.h"

namespace manager {

// What the program is started with.
struct Machine {
  console::Terminal* terminal = nullptr;  // the screen program's; the command line needs none
  files::FileSystem* fs = nullptr;
  files::Drives drives;
  handoff::SharedVariables shared;  // as received from the program that started this one
};

// Runs one command (the arguments after the program name) and gives the exit status: 0 done,
// 1 refused or failed (a message on `err`; for check, the problems on `out`), 2 no such command
// (the usage on `err`). `in` is read for "import NAME -".
int run_command_line(const Machine& machine, const std::vector<std::string>& arguments,
                     std::istream& in, std::ostream& out, std::ostream& err);

// The values of the screen program.
struct Kalidor {
  files::Runtime rt;                // console, open files (none used), error trap
  handoff::SharedVariables shared;  // `database name` and `operation mode`
  bool chosen = false;              // a database is chosen
  DatabaseName database;            // the chosen database (drive B)
  std::string summary;              // its fields and records, or what is wrong with it
};

// Runs the screen program until it ends or hands over to VESPRANO; the outcome holds the shared
// variables as they were then.
console::Outcome run_kalidor(const Machine& machine, Kalidor& k);

}  // namespace manager
