// SPDX-License-Identifier: MIT
#pragma once
// The command line's parts (manager internal): the running command, its actions, its messages.

#include <iosfwd>
#include <string>
#include <vector>

#include "manager/command_line/options.h"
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
  std::string subject;          // what a failure of the running step is about: a database, a file
  CommandOptions options = {};  // every option given

  // "kalidor: COMMAND: MESSAGE" on standard error, control bytes shown as \xNN; kFailed.
  int refuse(const std::string& message) const;
  // A status line on standard output ("B:MAIL: 3 records added"), left out with --quiet.
  void tell(const std::string& line) const;
};

// A database named on the command line (UTF-8), on a drive whose folder is there; a Refusal
// otherwise. It becomes what a failure is about.
DatabaseName database_argument(Command& command, const std::string& text);

// A Refusal, naming the folder and the variable that sets it, unless drive `drive` ('A' or 'B')
// is a folder.
void check_drive(Command& command, char drive);

// The folder of a drive as a user finds it from the working folder ("./B" for "B").
std::string folder_shown(const std::string& folder);

// The text of a file named on the command line: the file at `path`, or standard input for "-".
// A Refusal in the operating system's words when it cannot be read.
std::string input_argument(Command& command, const std::string& path);

// The commands of manager/command_line/listing.cpp: list [A:|B:] and info NAME.
int list_databases(Command& command, const std::vector<std::string>& operands);
int show_info(Command& command, const std::vector<std::string>& operands);

// Runs the command `command.name` with its operands (their number already checked) and gives the
// exit status. Refusals are thrown as Refusal, failures of numbered steps as program::ResumeAt.
int run_command(Command& command, const std::vector<std::string>& operands);

// The message of the failure that ended the command: what it was about and the reason.
std::string failure_text(const Command& command);

}  // namespace manager
