// SPDX-License-Identifier: MIT
#pragma once
// What `kalidor list` and `kalidor info` show of a database: its fields, its records, how many
// it can hold, its files and the state of its index; and the databases of a drive.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "database/field_list.h"
#include "files/file_system.h"
#include "manager/operations/database_name.h"
#include "program/error_trap.h"

namespace manager {

struct DatabaseSummary {
  DatabaseName name;
  database::FieldList fields;
  int most_records = 0;  // most_records() of its fields
  bool in_use = false;   // another program holds it: only the fields are known
  // Who holds the database when it is in use, as its holder's mark tells ("VESPRANO, process
  // 1234"); empty where no mark tells (a program that locks the whole file).
  std::string holder;
  std::optional<int> records;  // entries before the index end marker, or data records before
                               // the data end marker without an index; none when damaged
  std::optional<int> deleted;  // of those, the records marked deleted
  uint64_t header_bytes = 0;
  uint64_t data_bytes = 0;
  std::optional<uint64_t> index_bytes;  // none without an index file
  std::string index_state;              // index_state()
};

// The summary of one database, read under a shared lock. In use by another program (and kTry):
// the fields only, in_use set. A Refusal when there is no such database or its header cannot be
// used.
DatabaseSummary summarize_database(program::Runtime& rt, const DatabaseName& name,
                                   files::LockWait wait = files::LockWait::kTry);

// The databases of `drive` ('A' or 'B'): every header file of its folder whose name is a DOS
// name, in name order, each summarized; one whose header cannot be used is "damaged" with no
// fields.
std::vector<DatabaseSummary> summarize_drive(program::Runtime& rt, char drive,
                                             files::LockWait wait = files::LockWait::kTry);

}  // namespace manager
