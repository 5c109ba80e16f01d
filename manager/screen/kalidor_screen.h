// SPDX-License-Identifier: MIT
#pragma once
// KALIDOR's screen program: the menu of its choices, and the dialogues behind them.

#include <string>

#include "console/esc_prefix.h"
#include "handoff/handoff.h"
#include "manager/operations/database_name.h"
#include "program/error_trap.h"
#include "program/outcome.h"
#include "program/run_program.h"

namespace manager {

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
  std::string browse_only;          // `kalidor browse NAME`: NAME (UTF-8); the browse is the run
};

// Runs the screen program until it ends or hands over to VESPRANO; the outcome holds the shared
// variables as they were then.
program::Outcome run_kalidor(const program::Machine& machine, Kalidor& k);

}  // namespace manager
