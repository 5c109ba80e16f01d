// SPDX-License-Identifier: MIT
#pragma once
// Records written out for other programs: some or all fields, the records a few patterns choose,
// as CSV, as tab-separated values or as JSON Lines, UTF-8 outside and the PC character set
// inside. Pure procedures over the bytes of a consistent database.

#include <string>
#include <string_view>
#include <vector>

#include "database/field_list.h"

namespace manager {

enum class ExportFormat {
  kCsv,        // RFC 4180, a row of the field names first, lines ended by CR LF
  kTsv,        // tab-separated, a row of the field names first, lines ended by LF; a tab, a
               // line end or a backslash in a value written as \t, \n, \r or \\ .
  kJsonLines,  // one JSON object per record and line, the field names as keys, values as strings
};

enum class DeletedRecords { kKeep, kSkip, kOnly };  // which records by their deleted mark
enum class RecordOrder { kIndex, kData };           // the index's order, or the data file's

// A field's value (without its trailing blanks) that must match a shell pattern, letter case
// aside (fnmatch(3) over the capitals of both).
struct FieldPattern {
  int field = 0;        // from 0
  std::string pattern;  // PC characters
};

// What an export writes.
struct ExportShape {
  std::vector<int> fields;          // the fields written, in this order (from 0)
  std::vector<FieldPattern> where;  // every one must hold
  DeletedRecords deleted = DeletedRecords::kKeep;
  bool header = true;  // the row of field names (CSV and TSV)
  ExportFormat format = ExportFormat::kCsv;
  RecordOrder order = RecordOrder::kIndex;
};

// The records named by the index (consistent with `data`, its end marker at `end_position`)
// that `shape` chooses, in its order, each value without its trailing blanks. In CSV a row that
// would be empty (one field, an empty value) is written as "" so that it reads back as a record.
std::string export_records(const database::FieldList& fields, std::string_view index,
                           std::string_view data, int end_position, const ExportShape& shape);

}  // namespace manager
