// SPDX-License-Identifier: MIT
#pragma once
// What the manager does to a database, shared by the command line and the screen program. Each
// operation either does all of its work or changes nothing it cannot stand behind: refusals are
// thrown as Refusal before anything is written; every file action is a numbered step of
// manager/steps.h, whose failures go to the running program's handler.

#include <string>
#include <string_view>
#include <vector>

#include "database/consistency.h"
#include "database/field_list.h"
#include "manager/database_files.h"
#include "manager/database_name.h"
#include "manager/index_building.h"
#include "manager/new_database.h"
#include "manager/sample_database.h"
#include "program/error_trap.h"

namespace manager {

// The three files of a database read whole, with the verdict of the consistency rules.
struct LoadedDatabase {
  DatabaseName name;
  database::FieldList fields;
  files::FilePlace index_place;
  files::FilePlace data_place;
  std::string index;  // empty when there is no index file
  std::string data;
  database::Consistency consistency;
};

// Every operation locks the database before it reads any of its files: exclusive when it writes,
// shared when it only reads. `wait` says whether another program holding it is refused at once
// (a Refusal with in_use) or waited for.

// Reads a database; a Refusal when its header or data file is missing or unusable. The caller
// holds its lock.
LoadedDatabase load_database(program::Runtime& rt, const DatabaseName& name);

// A Refusal unless `db` has an index and keeps the consistency rules.
void require_consistent(const LoadedDatabase& db);

// Creates the header file and an empty database (both end markers at position 1), or one that
// holds `first` (a data file and an index that keep the consistency rules for `fields`). Refused
// when the field list breaks a rule (every problem listed) or a file of the database already
// exists. A failure takes away every file it made.
void create_database(program::Runtime& rt, const DatabaseName& name,
                     const std::vector<NewField>& fields,
                     files::LockWait wait = files::LockWait::kTry,
                     const FirstRecords* first = nullptr);

// Builds the index of the data records in data-file order (replacing any index there was);
// returns the number of records.
int index_database(program::Runtime& rt, const DatabaseName& name, const Progress& progress = {},
                   files::LockWait wait = files::LockWait::kTry);

// Puts the index in text order of the fields named exactly `field_names` (PC characters; the
// first field of a name the header gives twice), the first the main key, stable; the data file is
// not touched. Refused for an unknown field or a database that is not consistent.
void sort_database(program::Runtime& rt, const DatabaseName& name,
                   const std::vector<std::string>& field_names, const Progress& progress = {},
                   files::LockWait wait = files::LockWait::kTry);

struct CheckResult {
  int fields = 0;                     // fields of the header
  int records = 0;                    // entries before the index end marker
  std::vector<std::string> problems;  // one line each; empty when the database is sound
};
// The consistency rules of the formats, and fields the record form cannot show.
CheckResult check_database(program::Runtime& rt, const DatabaseName& name,
                           files::LockWait wait = files::LockWait::kTry);

// The records in index order as CSV (UTF-8). Refused for a database that is not consistent.
std::string export_database(program::Runtime& rt, const DatabaseName& name,
                            files::LockWait wait = files::LockWait::kTry);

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

// The field list of a database, read under a shared lock (for showing its fields).
database::FieldList read_field_list(program::Runtime& rt, const DatabaseName& name,
                                    files::LockWait wait = files::LockWait::kTry);

}  // namespace manager
