// SPDX-License-Identifier: MIT
#pragma once
// TORVALK, the split-and-purge program: its program-wide values and its run function. main() runs
// it through program::main_of; tests run the whole program in-process with a scripted terminal and
// a temporary drive folder.

#include <string>

#include "handoff/handoff.h"
#include "program/error_trap.h"
#include "program/outcome.h"
#include "program/record_copy.h"
#include "program/run_program.h"

namespace split {

// The values every step of the program shares.
struct Torvalk {
  program::Runtime rt;              // console, open files, error trap
  handoff::SharedVariables shared;  // `database name` (bare, "B:" once the names are settled),
                                    // `operation mode` (2 purge, anything else split)
  std::string activity_word;        // "DELETEING FROM" when purging, else empty
  std::string result_name;          // base name of the new database on drive A
  bool found = false;               // outcome of the last existence test

  program::RecordCopy copy;  // the copy's source, selection and walk (program/record_copy.h)
};

// Runs TORVALK from its start to its end or hand-back and tells how it ended; the outcome holds
// the shared variables as they were at that moment. `t` is the program's values, fresh; tests
// look at its screen and values afterwards.
program::Outcome run_torvalk(const program::Machine& machine, Torvalk& t);
// The same with fresh values of its own: the run function main() names.
program::Outcome run_torvalk_program(const program::Machine& machine);

}  // namespace split
