// SPDX-License-Identifier: MIT
#pragma once
// The words of a command line: the options (anywhere among the operands, "--" ends them, as the
// C library's getopt_long takes them) and the operands in their order.

#include <string>
#include <vector>

namespace manager {

struct CommandOptions {
  bool help = false;                  // -h, --help
  bool version = false;               // --version
  bool wait = false;                  // --wait: wait while another program holds the database
  bool replace = false;               // --replace: move may replace a database
  bool repair = false;                // --repair: check repairs what it finds
  bool cut = false;                   // --cut: restructure cuts values too long for their width
  bool dry_run = false;               // --dry-run: restructure shows the change, writes nothing
  std::vector<std::string> operands;  // the command and its arguments
  std::string usage_error;            // the bad word, said in one line ("" when none)
};

// Splits `arguments` (the command line after the program's name). An unknown option fills
// `usage_error` ("unrecognized option '--frob'", "invalid option -- 'x'").
CommandOptions parse_command_options(const std::vector<std::string>& arguments);

}  // namespace manager
