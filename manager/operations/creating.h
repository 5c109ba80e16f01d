// SPDX-License-Identifier: MIT
#pragma once
// Making a new database: its header, an empty data file and index, or its first records.

#include <vector>

#include "files/file_system.h"
#include "manager/operations/database_name.h"
#include "manager/operations/new_database.h"
#include "manager/operations/sample_database.h"
#include "program/error_trap.h"

namespace manager {

// Creates the header file and an empty database (both end markers at position 1), or one that
// holds `first` (a data file and an index that keep the consistency rules for `fields`), whose
// records are appended once the empty database is whole: a stop leaves files that a create makes
// again, or the database empty, or the database with all of them. Refused when the field list
// breaks a rule (every problem listed) or a file of the database already exists. A failure takes
// away every file it made.
void create_database(program::Runtime& rt, const DatabaseName& name,
                     const std::vector<NewField>& fields,
                     files::LockWait wait = files::LockWait::kTry,
                     const FirstRecords* first = nullptr);

}  // namespace manager
