// SPDX-License-Identifier: MIT
#pragma once
// The purge and the split of the command line (manager internal).

#include <string>
#include <vector>

#include "manager/command_line/command_line.h"

namespace manager {

// `purge NAME RESULT` and `split NAME RESULT FIELD LOW HIGH` (command.name says which), their
// operands checked in number: the new database written as TORVALK writes it, one line saying
// what was copied. Refusals thrown as Refusal.
int copy_command(Command& command, const std::vector<std::string>& operands);

}  // namespace manager
