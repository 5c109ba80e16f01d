// SPDX-License-Identifier: MIT
#include "manager/operations/record_export.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstdio>

#include "database/formats.h"
#include "files/numbers.h"
#include "manager/operations/cp437_text.h"
#include "manager/operations/csv.h"
#include "manager/operations/letter_case.h"

namespace manager {

namespace {

// Only spaces are dropped. A value of nothing but blanks, or an empty one, has no last other
// character and gives an empty view. The result points into the caller's bytes and is valid only
// as long as they are.
std::string_view without_trailing_blanks(std::string_view value) {
  const size_t end = value.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : value.substr(0, end + 1);
}

// The backslash is doubled so that a written \t can stand only for a tab: a value holding a
// backslash and a t comes out as \\t. Going byte by byte is sound in UTF-8, where no byte of a
// longer character equals one of these four.
void append_tsv_value(std::string& out, std::string_view utf8) {
  for (char c : utf8) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
}

// JSON forbids bare control characters below 0x20 inside a string; 0x7F is escaped in the same
// way. Other bytes pass through, so `utf8` must already be valid UTF-8.
void append_json_string(std::string& out, std::string_view utf8) {
  out += '"';
  for (char c : utf8) {
    const auto code = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (code < 0x20 || code == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

// One output line of `values` (UTF-8) in `format`; `names` are the keys of JSON Lines.
void append_line(std::string& out, ExportFormat format, const std::vector<std::string>& names,
                 const std::vector<std::string>& values) {
  for (size_t i = 0; i < values.size(); ++i) {
    switch (format) {
      case ExportFormat::kCsv:
        if (i > 0) out += ',';
        append_csv_value(out, values[i], values.size() == 1);
        break;
      case ExportFormat::kTsv:
        if (i > 0) out += '\t';
        append_tsv_value(out, values[i]);
        break;
      case ExportFormat::kJsonLines:
        out += i == 0 ? '{' : ',';
        append_json_string(out, names[i]);
        out += ':';
        append_json_string(out, values[i]);
        break;
    }
  }
  // The opening brace comes with the first value, so a line without values needs both braces here.
  if (format == ExportFormat::kJsonLines) out += values.empty() ? "{}" : "}";
  out += format == ExportFormat::kCsv ? "\r\n" : "\n";
}

}  // namespace

std::string export_records(const database::FieldList& fields, std::string_view index,
                           std::string_view data, int end_position, const ExportShape& shape) {
  const auto entry_length = static_cast<size_t>(fields.index_length);
  const auto record_length = static_cast<size_t>(fields.data_length);
  std::vector<size_t> starts(static_cast<size_t>(fields.count), 0);
  // Fields lie one behind the other, so each starts where the one before ends: widths 8, 3 and 5
  // give starts 0, 8 and 11.
  for (int i = 1; i < fields.count; ++i) {
    starts[i] = starts[i - 1] + static_cast<size_t>(fields.widths[i - 1]);
  }
  const auto value_of = [&](std::string_view record, int field) {
    return without_trailing_blanks(
        record.substr(starts[field], static_cast<size_t>(fields.widths[field])));
  };

  // The data record numbers in the order asked for.
  std::vector<int> numbers;
  // The end marker's position is one more than the number of entries. Without the lower bound of
  // 0, a negative count would turn into a huge size.
  numbers.reserve(static_cast<size_t>(std::max(end_position - 1, 0)));
  for (int position = 1; position < end_position; ++position) {
    const std::string_view entry =
        index.substr(static_cast<size_t>(position - 1) * entry_length, entry_length);
    numbers.push_back(files::round_to_whole(database::index_entry_record_number(entry)));
  }
  // Index order is the order in which the numbers were gathered, so only data order needs a sort.
  if (shape.order == RecordOrder::kData) std::stable_sort(numbers.begin(), numbers.end());

  std::vector<std::string> names;
  for (int field : shape.fields) {
    names.push_back(cp437_to_utf8(without_trailing_blanks(fields.names[field])));
  }
  std::string out;
  out.reserve(data.size() + data.size() / 8);
  // JSON Lines carries the names as keys in every object and gets no header row. For CSV and TSV
  // the names go in as the values.
  if (shape.header && shape.format != ExportFormat::kJsonLines) {
    append_line(out, shape.format, names, names);
  }
  std::vector<std::string> values(shape.fields.size());
  std::vector<std::string> patterns;
  for (const FieldPattern& where : shape.where) patterns.push_back(in_capitals(where.pattern));
  std::string capitals;  // one value in capitals, its storage kept from value to value
  // fnmatch needs zero-ended strings, so the value is copied rather than passed as a view. With
  // flags 0, * and ? also match a slash or a leading period. Anything but 0, an error included,
  // counts as no match.
  const auto matches = [&](std::string_view record, size_t i) {
    const std::string_view value = value_of(record, shape.where[i].field);
    capitals.assign(value);
    for (char& c : capitals) c = capital_letter(c);
    return fnmatch(patterns[i].c_str(), capitals.c_str(), 0) == 0;
  };
  // Numbers count from 1: with records of 40 bytes, number 3 starts at byte 80. A number of 0 or
  // one beyond `data` would make substr throw, hence the need for a consistent index.
  for (const int number : numbers) {
    const std::string_view record =
        data.substr(static_cast<size_t>(number - 1) * record_length, record_length);
    // The deleted mark is looked for in the whole first field, whether or not that field is
    // exported.
    const bool deleted = database::is_deleted_record(record.substr(0, fields.widths[0]));
    if ((shape.deleted == DeletedRecords::kSkip && deleted) ||
        (shape.deleted == DeletedRecords::kOnly && !deleted)) {
      continue;
    }
    bool chosen = true;
    for (size_t i = 0; i < shape.where.size() && chosen; ++i) chosen = matches(record, i);
    if (!chosen) continue;
    // `values` is reused from record to record, so each string must be emptied before the append.
    for (size_t i = 0; i < shape.fields.size(); ++i) {
      values[i].clear();
      append_cp437_as_utf8(values[i], value_of(record, shape.fields[i]));
    }
    append_line(out, shape.format, names, values);
  }
  return out;
}

}  // namespace manager
