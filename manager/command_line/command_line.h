// SPDX-License-Identifier: MIT
#pragma once
// The command line's parts (manager internal): the running command, its actions, its messages.

#include <iosfwd>
#include <string>
#include <vector>

#include "manager/operations/database_name.h"
#include "program/error_trap.h"

namespace manager {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;
constexpr int kInUse = 3;
constexpr int kInternalFault = 70;

// One command being run.
struct Command {
  program::Runtime& rt;
  std::string name;  // the command's name, for messages
  std::ostream& out;
  std::ostream& err;
  std::istream& in;
  files::LockWait wait = files::LockWait::kTry;  // kWait: --wait was given
  bool replace = false;                          // --replace was given
  std::string subject;  // what a failure of the running step is about: a database, a file

  // "kalidor: COMMAND: MESSAGE" on standard error, control bytes shown as \xNN; kFailed.
  int refuse(const std::string& message) const;
};

// A database named on the command line (UTF-8), on a drive whose folder is there; a Refusal
// otherwise. It becomes what a failure is about.
DatabaseName database_argument(Command& command, const std::string& text);

// Runs the command `command.name` with its operands (their number already checked) and gives the
// exit status. Refusals are thrown as Refusal, failures of numbered steps as program::ResumeAt.
int run_command(Command& command, const std::vector<std::string>& operands);

// The message of the failure that ended the command: what it was about and the reason.
std::string failure_text(const Command& command);

}  // namespace manager
