// SPDX-License-Identifier: MIT
#include "handoff/handoff.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "errors/failure.h"
#include "files/numbers.h"

namespace handoff {

namespace {

// Passes the two shared variables from one program to the next through the environment, which
// execv keeps while it discards all memory. The reader turns a mode that cannot be parsed into 0;
// the writer sets both variables first and then starts the new program.
std::string environment_text(const char* variable) {
  const char* value = std::getenv(variable);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

SharedVariables shared_from_environment() {
  SharedVariables shared;
  shared.database_name = environment_text(kDatabaseNameVariable);
  const std::string mode = environment_text(kOperationModeVariable);
  try {
    shared.operation_mode = files::text_to_number(mode);
  } catch (const errors::Failure&) {
    shared.operation_mode = 0;  // an absurd value from outside counts as none
  }
  return shared;
}

void replace_process(const std::string& program, const std::string& program_path,
                     const SharedVariables& shared) {
  std::string mode = files::number_to_text(shared.operation_mode);
  if (!mode.empty() && mode.front() == ' ') mode.erase(0, 1);
  setenv(kDatabaseNameVariable, shared.database_name.c_str(), 1);
  setenv(kOperationModeVariable, mode.c_str(), 1);
  // execv takes pointers to non-const char, so the name needs a writable copy that lives until the
  // call.
  std::string argument0 = program;
  char* arguments[] = {argument0.data(), nullptr};
  execv(program_path.c_str(), arguments);
  // Reached only when execv fails, since it never returns on success. _Exit flushes no streams, so
  // the message needs the fflush.
  std::fputs("\r\nError in EXE file\r\n", stdout);
  std::fflush(stdout);
  std::_Exit(1);
}

}  // namespace handoff
