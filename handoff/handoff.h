#pragma once
// The hand-off between the programs: the two shared variables and starting a program in place of
// the running one.

#include <string>
#include <string_view>

#include "files/error_trap.h"
#include "files/outcome.h"

namespace handoff {

// The variables that keep their values when one program hands over to another.
struct SharedVariables {
  std::string database_name;  // with or without a drive prefix
  float operation_mode = 0;   // 0 none, 1 split, 2 purge
};

// Environment variables that carry the shared variables across the process change.
constexpr const char* kDatabaseNameVariable = "HANDOFF_DATABASE_NAME";
constexpr const char* kOperationModeVariable = "HANDOFF_OPERATION_MODE";

// The shared variables as this program received them (absent: empty and 0).
SharedVariables shared_from_environment();

// Start program: checks the name (52), finds the lower-case program file in the program folder
// (53, raised in the running program with its files still open); then, as at a program's end, a
// line end, close all and console reset, and a ProgramStop (kHandedOver) naming the program file
// and the variables.
[[noreturn]] void start_program(files::Runtime& rt, const SharedVariables& shared,
                                std::string_view program_name);

// main() only: replaces the process by the program of a kHandedOver outcome, the shared
// variables in the environment. If that fails, writes "Error in EXE file" and exits.
[[noreturn]] void replace_process(const files::Outcome& outcome);

}  // namespace handoff
