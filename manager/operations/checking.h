// SPDX-License-Identifier: MIT
#pragma once
// Checking a database against the consistency rules of its formats.

#include <string>
#include <vector>

#include "files/file_system.h"
#include "manager/operations/database_name.h"
#include "program/error_trap.h"

namespace manager {

struct CheckResult {
  int fields = 0;                     // fields of the header
  int records = 0;                    // entries before the index end marker
  std::vector<std::string> problems;  // one line each; empty when the database is sound
  std::vector<std::string> fixes;     // for each problem, what fixes it ("" when unknown)
};
// The consistency rules of the formats, and fields the record form cannot show.
CheckResult check_database(program::Runtime& rt, const DatabaseName& name,
                           files::LockWait wait = files::LockWait::kTry);

}  // namespace manager
