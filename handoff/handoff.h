// SPDX-License-Identifier: MIT
#pragma once
// The hand-off between the programs: the two shared variables and starting a program in place of
// the running one.

#include <string>
#include <string_view>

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

// main() only: replaces the process by the program file `program_path` (named `program` as its
// first argument), the shared variables in the environment. If that fails, writes "Error in EXE
// file" and exits.
[[noreturn]] void replace_process(const std::string& program, const std::string& program_path,
                                  const SharedVariables& shared);

}  // namespace handoff
