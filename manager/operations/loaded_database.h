// SPDX-License-Identifier: MIT
#pragma once
// A database's three files read whole under its lock, and the verdict of the consistency rules on
// them: what every operation that reads a database starts from.

#include <string>
#include <string_view>

#include "database/consistency.h"
#include "database/field_list.h"
#include "manager/operations/database_files.h"
#include "manager/operations/database_name.h"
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

// Reads a locked database through its held files (the index opened once, to be written in place
// when `index_to_write`); a Refusal when its header or data file is missing or unusable.
LoadedDatabase load_database(DatabaseLock& lock, bool index_to_write = false);

// A Refusal unless `db` has an index and keeps the consistency rules.
void require_consistent(const LoadedDatabase& db);

// The field list of a database, read under a shared lock (for showing its fields).
database::FieldList read_field_list(program::Runtime& rt, const DatabaseName& name,
                                    files::LockWait wait = files::LockWait::kTry);

// The verdict of the consistency rules on a database whose index is `index` (empty when it has
// none): a stopped append, which every program reads as the database before it, is sound.
database::Consistency checked_consistency(const database::FieldList& fields, std::string_view index,
                                          const database::DataLeads& data);
// A Refusal unless `consistency` says the database `shown_name` keeps the rules.
void require_consistent(const std::string& shown_name, const database::Consistency& consistency);

}  // namespace manager
