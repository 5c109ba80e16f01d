// SPDX-License-Identifier: MIT
#pragma once
// Records taken from CSV and appended to a database, all of them or none.

#include <string>
#include <string_view>
#include <vector>

#include "database/field_list.h"
#include "files/file_system.h"
#include "manager/operations/csv_transfer.h"
#include "manager/operations/database_name.h"
#include "program/error_trap.h"

namespace manager {

struct ImportResult {
  int added = 0;                      // records appended
  int cut_values = 0;                 // values cut to their field's width (ImportChoice::cut)
  std::vector<std::string> problems;  // the rows' problems; nothing was written when any
};
// Checks every row of `csv_text` and, when all are right, appends the records durably: data
// records, both end markers behind them, then the index entries, the one on the old end marker
// last. Refused before anything is written when the records would not all fit within the most
// records the database can hold (most_records). `choice`: what is done with columns that name no
// field and values too long.
ImportResult import_database(program::Runtime& rt, const DatabaseName& name,
                             std::string_view csv_text,
                             files::LockWait wait = files::LockWait::kTry,
                             const ImportChoice& choice = {});

// The refusal of `count` new records for `shown_name` (records of `fields`) when only `room`
// more fit; "" when they fit.
std::string room_problem(const database::FieldList& fields, const std::string& shown_name,
                         int count, int room);

}  // namespace manager
