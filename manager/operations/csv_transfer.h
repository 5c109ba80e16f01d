// SPDX-License-Identifier: MIT
#pragma once
// Records to CSV and back: a first row of field names, one row per record, UTF-8 outside and the
// PC character set inside.

#include <string>
#include <string_view>
#include <vector>

#include "database/field_list.h"
#include "database/formats.h"

namespace manager {

// The CSV text of the records an index names, in its order up to its end marker at
// `end_position` (values in the PC character set in `data`), behind a row of the field names;
// each value without its trailing blanks. The index must be consistent with `data`.
std::string export_csv(const database::FieldList& fields, std::string_view index,
                       std::string_view data, int end_position);

// Whether the field named `name` is numeric: its name ends in "#".
bool is_numeric_field(std::string_view name);
// Whether a numeric field takes the character `c`: a digit, "-", ".", "+" or a blank.
bool numeric_character(char c);

struct ImportPlan {
  int count = 0;     // records
  std::string data;  // their data records, in the order of the rows
  std::string keys;  // the index keys of each (2 per field), without the record numbers
  std::vector<std::string> problems;  // one line each ("line 4: ..."); any: no record
};

// Checks every row of a CSV text whose first row names each field of `fields` once, in any
// order (a name in another letter case stands for the field when no other field has it so; a
// name the header gives to several fields stands for them in their order), empty lines at the
// end ignored: the number of values, the characters (UTF-8 with a PC form, no control character),
// the width (trailing blanks aside), the characters of numeric fields (names ending in "#": digits,
// "-", ".", "+" and blanks) and a first value that would begin with "\".
ImportPlan plan_import(const database::FieldList& fields, std::string_view csv_text);

}  // namespace manager
