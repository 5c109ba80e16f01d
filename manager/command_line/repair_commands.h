// SPDX-License-Identifier: MIT
#pragma once
// The commands that put a database right or change its fields: check --repair and restructure.

#include <string>
#include <vector>

#include "manager/command_line/command_line.h"
#include "manager/operations/checking.h"

namespace manager {

// check's problems, one line each with what fixes it: "B:MAIL: index has no end marker (kalidor
// check --repair fixes this)".
void print_problems(Command& command, const DatabaseName& name, const CheckResult& result);

// check --repair NAME: each change the repair made, one line, then check's verdict on the result.
int repair(Command& command, const DatabaseName& name);

// restructure NAME FIELD:WIDTH...: the new fields (NEW=OLD:WIDTH renames), or with --dry-run the
// old and new lists side by side and nothing written.
int restructure(Command& command, const DatabaseName& name,
                const std::vector<std::string>& field_operands);

}  // namespace manager
