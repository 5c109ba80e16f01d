// SPDX-License-Identifier: MIT
#pragma once
// Records taken from CSV and appended to a database, all of them or none.

#include <string>
#include <string_view>
#include <vector>

#include "files/file_system.h"
#include "manager/operations/database_name.h"
#include "program/error_trap.h"

namespace manager {

struct ImportResult {
  int added = 0;                      // records appended
  std::vector<std::string> problems;  // the rows' problems; nothing was written when any
};
// Checks every row of `csv_text` and, when all are right, appends the records durably: data
// records, both end markers behind them, then the index entries, the one on the old end marker
// last. Refused before anything is written when the records would not all fit below 9999.
ImportResult import_database(program::Runtime& rt, const DatabaseName& name,
                             std::string_view csv_text,
                             files::LockWait wait = files::LockWait::kTry);

}  // namespace manager
