#pragma once
// Records to CSV and back: a first row of field names, one row per record, UTF-8 outside and the
// PC character set inside.

#include <string>
#include <string_view>
#include <vector>

#include "database/field_list.h"
#include "database/formats.h"

namespace manager {

// The CSV text of `records` (values in the PC character set, in field order) behind a row of the
// field names; each value without its trailing blanks.
std::string export_csv(const database::FieldList& fields,
                       const std::vector<std::vector<std::string>>& records);

struct ImportPlan {
  std::vector<std::vector<std::string>> records;  // values fitted to their widths, field order
  std::vector<int> lines;                         // the line each record's row begins on
  std::vector<std::string> problems;              // one line each ("line 4: ..."); any: no record
};

// Checks every row of a CSV text whose first row names each field of `fields` once, in any
// order (a name in another letter case stands for the field when no other field has it so; a
// name the header gives to several fields stands for them in their order), empty lines at the
// end ignored: the number of values, the characters (UTF-8 with a PC form, no control character),
// the width (trailing blanks aside), the characters of numeric fields (names ending in "#": digits,
// "-", ".", "+" and blanks) and a first value that would begin with "\".
ImportPlan plan_import(const database::FieldList& fields, std::string_view csv_text);

}  // namespace manager
