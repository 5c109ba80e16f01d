// SPDX-License-Identifier: MIT
#pragma once
// A database's records written out: all of them as CSV, or the fields and records asked for.

#include <string>
#include <vector>

#include "files/file_system.h"
#include "manager/operations/database_name.h"
#include "manager/operations/record_export.h"
#include "program/error_trap.h"

namespace manager {

// An export as it is asked for, before the database's fields are known.
struct ExportRequest {
  std::string fields;              // "NAME,3,city" (PC characters); "" for every field
  std::vector<std::string> where;  // "FIELD=PATTERN" each (PC characters), all of them to hold
  DeletedRecords deleted = DeletedRecords::kKeep;
  bool header = true;
  ExportFormat format = ExportFormat::kCsv;
  RecordOrder order = RecordOrder::kIndex;
};

// The shape of `request` over `fields` of the database `shown_name`: its field names (any letter
// case) and positions chosen as chosen_field does. A Refusal for a field that is none or names
// several, and for a pattern without "=".
ExportShape export_shape(const database::FieldList& fields, const ExportRequest& request,
                         const std::string& shown_name);

// The records (in index order as CSV, UTF-8, unless `request` says otherwise). Refused for a
// database that is not consistent.
std::string export_database(program::Runtime& rt, const DatabaseName& name,
                            files::LockWait wait = files::LockWait::kTry,
                            const ExportRequest& request = {});

}  // namespace manager
