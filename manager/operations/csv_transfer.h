// SPDX-License-Identifier: MIT
#pragma once
// Records to CSV and back: a first row of field names, one row per record, UTF-8 outside and the
// PC character set inside.

#include <string>
#include <string_view>
#include <vector>

#include "database/field_list.h"

namespace manager {

// How an import takes what does not fit.
struct ImportChoice {
  bool ignore_extra = false;  // columns that name no field are left out, not refused
  bool cut = false;           // values longer than their field are cut to its width, not refused
  bool in_order = false;      // the columns are the fields in their order, whatever the first
                              // row calls them (a database made of the file)
};

// Whether the field named `name` is numeric: its name ends in "#".
bool is_numeric_field(std::string_view name);
// Whether a numeric field takes the character `c`: a digit, "-", ".", "+" or a blank.
bool numeric_character(char c);

struct ImportPlan {
  int count = 0;     // records
  std::string data;  // their data records, in the order of the rows
  std::string keys;  // the index keys of each (2 per field), without the record numbers
  std::vector<std::string> problems;  // one line each ("line 4: ..."); any: no record
  int cut_values = 0;                 // values cut to their field's width (ImportChoice::cut)
};

// Checks every row of a CSV text whose first row names fields of `fields`, each at most once, in
// any order (a name in another letter case stands for the field when no other field has it so;
// a name the header gives to several fields stands for them in their order); the fields it does
// not name are left empty, a column that names no field is refused unless `choice` leaves it out.
// Empty lines at the end are ignored. Each row is checked for the number of values, the
// characters (UTF-8 with a PC form, no control character), the width (trailing blanks aside;
// longer values cut when `choice` says so), the characters of numeric fields (names ending in
// "#": digits, "-", ".", "+" and blanks) and a first value that would begin with "\".
ImportPlan plan_import(const database::FieldList& fields, std::string_view csv_text,
                       const ImportChoice& choice = {});

}  // namespace manager
