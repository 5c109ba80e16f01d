// SPDX-License-Identifier: MIT
#pragma once
// The words of a command line: the options (anywhere among the operands, "--" ends them, as the
// C library's getopt_long takes them) and the operands in their order.

#include <string>
#include <vector>

namespace manager {

struct CommandOptions {
  bool help = false;               // -h, --help
  bool version = false;            // --version
  bool wait = false;               // --wait: wait while another program holds the database
  bool replace = false;            // --replace: move may replace a database
  bool repair = false;             // --repair: check repairs what it finds
  bool quiet = false;              // --quiet: no status lines on success
  bool dry_run = false;            // --dry-run: create --from says what it would make
  bool ignore_extra = false;       // --ignore-extra: columns that name no field left out
  bool cut = false;                // --cut: values too long cut to their field's width
  bool no_header = false;          // --no-header: no row of field names
  std::string from;                // --from FILE: create's CSV file
  std::string format;              // --format csv|tsv|jsonl ("" when not given)
  std::string fields;              // --fields LIST
  std::vector<std::string> where;  // --where FIELD=PATTERN, each time it is given
  std::string deleted;             // --deleted keep|skip|only
  std::string order;               // --order index|data
  // The options given, by their long names, in their order: for the check of which command
  // takes which.
  std::vector<std::string> given;
  std::vector<std::string> operands;  // the command and its arguments
  std::string usage_error;            // the bad word, said in one line ("" when none)
};

// Splits `arguments` (the command line after the program's name). An unknown option fills
// `usage_error` ("unrecognized option '--frob'", "invalid option -- 'x'").
CommandOptions parse_command_options(const std::vector<std::string>& arguments);

}  // namespace manager
