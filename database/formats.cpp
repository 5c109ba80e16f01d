// SPDX-License-Identifier: MIT
#include "database/formats.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "errors/failure.h"
#include "files/errors.h"
#include "files/numbers.h"

namespace database {

// Turns field values into the fixed-width text of the database files and back. Data records and
// index keys both pass through fit_to_width(), so a long or short value never shifts what follows
// it. That lets split_data_record() find values by adding up the same widths, and
// index_entry_record_number() take the number from the end of an entry. End markers are told from
// records by their first byte alone.
std::string header_file_text(const FieldList& fields) {
  std::string text;
  for (int i = 0; i < fields.count; ++i) {
    text += fields.names[i] + "\r\n" + std::to_string(fields.widths[i]) + "\r\n";
  }
  return text;
}

std::string fit_to_width(std::string_view value, int width) {
  std::string fitted(value.substr(0, static_cast<size_t>(std::max(width, 0))));
  fitted.resize(static_cast<size_t>(std::max(width, 0)), ' ');
  return fitted;
}

std::string build_data_record(const FieldList& fields, const std::vector<std::string>& values) {
  std::string record;
  for (int i = 0; i < fields.count; ++i) {
    std::string_view value;
    // Missing values are written as blanks and surplus ones ignored, so the record keeps its full
    // length.
    if (static_cast<size_t>(i) < values.size()) value = values[i];
    record += fit_to_width(value, fields.widths[i]);
  }
  record += kCarriageReturn;
  return record;
}

std::vector<std::string> split_data_record(const FieldList& fields, std::string_view record) {
  std::vector<std::string> values;
  size_t offset = 0;
  for (int width : fields.widths) {
    auto length = static_cast<size_t>(std::max(width, 0));
    // A record that ends early gives a shortened value, then empty ones; the test keeps substr()
    // from throwing.
    values.emplace_back(offset < record.size() ? record.substr(offset, length) : "");
    offset += length;
  }
  return values;
}

std::string index_key(std::string_view value) {
  return fit_to_width(value, 2);
}

std::string build_index_entry(const std::vector<std::string>& values, int data_record_number) {
  // Four digits hold 1 to 9999; a number beyond would be cut to a pointer at another record.
  if (data_record_number < 0 || data_record_number > 9999) errors::raise_error(errors::kOverflow);
  std::string entry;
  for (const std::string& value : values) entry += index_key(value);
  std::string digits = std::to_string(data_record_number);
  // The range check above limits digits to four, so the subtraction cannot wrap.
  return entry + std::string(4 - digits.size(), '0') + digits;
}

float index_entry_record_number(std::string_view entry) {
  // An entry shorter than four characters is read whole.
  return files::text_to_number(entry.substr(entry.size() - std::min<size_t>(entry.size(), 4)));
}

std::string data_end_marker(int record_length) {
  // One byte has room for the "\" alone, without the carriage return.
  if (record_length < 2) return std::string(record_length > 0 ? 1 : 0, kEndMarkerChar);
  return kEndMarkerChar + std::string(static_cast<size_t>(record_length - 2), ' ') +
         kCarriageReturn;
}

std::string index_end_marker(int entry_length) {
  if (entry_length < 1) return {};
  return kEndMarkerChar + std::string(static_cast<size_t>(entry_length - 1), ' ');
}

bool is_end_marker(std::string_view record_or_entry) {
  return !record_or_entry.empty() && record_or_entry[0] == kEndMarkerChar;
}

bool is_deleted_record(std::string_view field_one_value) {
  // An empty value needs its own test, as the search would find nothing in it either. "//" counts
  // as deleted, "/A" does not.
  return !field_one_value.empty() &&
         field_one_value.find_first_not_of(kDeletedChar) == std::string_view::npos;
}

}  // namespace database
