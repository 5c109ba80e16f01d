// SPDX-License-Identifier: MIT
#pragma once
// A new database made from a CSV file: its fields worked out from the header row and the
// values, then the rows as its first records, all of them or none.

#include <string>
#include <string_view>
#include <vector>

#include "files/file_system.h"
#include "manager/operations/csv_transfer.h"
#include "manager/operations/database_name.h"
#include "manager/operations/new_database.h"
#include "program/error_trap.h"

namespace manager {

// The fields for the columns of `csv_text`, in their order: each name from the header row made
// legal (letters in capitals, blanks at its ends and characters a name may not hold or the PC
// character set lacks replaced or left out, cut to 13 characters, a number added where the name
// is taken already, FIELDn for an empty one), numeric (a "#" at its end) only where every value
// is a number or empty and one is not, and as wide as its longest value (trailing blanks aside),
// at least 1 and at most what the record form shows. A Refusal when the text has no header row or
// breaks the rules of CSV.
std::vector<NewField> fields_from_csv(std::string_view csv_text);

struct CreatedFromCsv {
  std::vector<NewField> fields;
  int records = 0;
  int cut_values = 0;
};

// Creates `name` with the fields of fields_from_csv and the rows of `csv_text` as its records,
// checked as an import checks them (`choice`), in one create: the database is made whole or not
// at all. Refused as create_database refuses, for any row's problem (every one listed), and when
// the rows are more than the database can hold.
CreatedFromCsv create_from_csv(program::Runtime& rt, const DatabaseName& name,
                               std::string_view csv_text,
                               files::LockWait wait = files::LockWait::kTry,
                               const ImportChoice& choice = {});

}  // namespace manager
