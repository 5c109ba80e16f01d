#include "database/formats.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "console/failure.h"
#include "files/numbers.h"

namespace database {

namespace {

constexpr int kOverflow = 6;
constexpr char kLineFeed = 10;
constexpr char kEndOfText = 26;
constexpr size_t kLongestLine = 255;

// Sequential reading of a header file's bytes with the text-file rules of the loaders: the data
// ends at the end of the bytes or at the first byte 26.
struct TextReader {
  std::string_view data;
  size_t at = 0;
};

TextReader text_reader(std::string_view bytes) {
  size_t end = bytes.find(kEndOfText);
  return TextReader{bytes.substr(0, end == std::string_view::npos ? bytes.size() : end)};
}

bool at_end(const TextReader& reader) {
  return reader.at >= reader.data.size();
}

// Consumes a carriage return and the line feed that directly follows it.
void skip_line_end(TextReader& reader) {
  ++reader.at;
  if (!at_end(reader) && reader.data[reader.at] == kLineFeed) ++reader.at;
}

// Read line: up to the next carriage return (consumed with its line feed), bytes 0 skipped,
// at most 255 characters. False at the end of the data.
bool read_line(TextReader& reader, std::string* line) {
  if (at_end(reader)) return false;
  line->clear();
  while (!at_end(reader)) {
    char c = reader.data[reader.at];
    if (c == kCarriageReturn) {
      skip_line_end(reader);
      return true;
    }
    if (line->size() == kLongestLine) return true;  // the rest comes with the next line
    ++reader.at;
    if (c != 0) *line += c;
  }
  return true;
}

// Read item for a number: blanks skipped, the characters up to a blank, comma or carriage
// return converted, then blanks and one comma or line end consumed. False at the end of the data.
bool read_number_item(TextReader& reader, float* number) {
  while (!at_end(reader) && reader.data[reader.at] == ' ') ++reader.at;
  if (at_end(reader)) return false;
  size_t start = reader.at;
  while (!at_end(reader)) {
    char c = reader.data[reader.at];
    if (c == ' ' || c == ',' || c == kCarriageReturn) break;
    ++reader.at;
  }
  *number = files::text_to_number(reader.data.substr(start, reader.at - start));
  while (!at_end(reader) && reader.data[reader.at] == ' ') ++reader.at;
  if (!at_end(reader)) {
    if (reader.data[reader.at] == ',') {
      ++reader.at;
    } else if (reader.data[reader.at] == kCarriageReturn) {
      skip_line_end(reader);
    }
  }
  return true;
}

// Entry `position` (from 1) of a file of `length`-byte records; bytes past the end read as 0.
std::string record_at(std::string_view bytes, int position, int length) {
  std::string record(static_cast<size_t>(length), '\0');
  size_t offset = static_cast<size_t>(position - 1) * static_cast<size_t>(length);
  if (offset < bytes.size()) {
    std::string_view present = bytes.substr(offset, static_cast<size_t>(length));
    std::copy(present.begin(), present.end(), record.begin());
  }
  return record;
}

}  // namespace

int data_record_length(const Header& header) {
  int length = 1;
  for (int width : header.widths) length += width;
  return length;
}

int index_entry_length(const Header& header) {
  return 2 * header.field_count() + 4;
}

std::string header_file_text(const Header& header) {
  std::string text;
  for (int i = 0; i < header.field_count(); ++i) {
    text += header.names[i] + "\r\n" + std::to_string(header.widths[i]) + "\r\n";
  }
  return text;
}

bool parse_header_text(std::string_view bytes, Header* header) {
  header->names.clear();
  header->widths.clear();
  TextReader reader = text_reader(bytes);
  std::string name;
  while (read_line(reader, &name)) {
    float width = 0;
    if (!read_number_item(reader, &width)) return false;
    header->names.push_back(name);
    header->widths.push_back(files::round_to_whole(width));
  }
  return true;
}

std::string fit_to_width(std::string_view value, int width) {
  std::string fitted(value.substr(0, static_cast<size_t>(std::max(width, 0))));
  fitted.resize(static_cast<size_t>(std::max(width, 0)), ' ');
  return fitted;
}

std::string build_data_record(const Header& header, const std::vector<std::string>& values) {
  std::string record;
  for (int i = 0; i < header.field_count(); ++i) {
    std::string_view value;
    if (static_cast<size_t>(i) < values.size()) value = values[i];
    record += fit_to_width(value, header.widths[i]);
  }
  record += kCarriageReturn;
  return record;
}

std::vector<std::string> split_data_record(const Header& header, std::string_view record) {
  std::vector<std::string> values;
  size_t offset = 0;
  for (int width : header.widths) {
    auto length = static_cast<size_t>(std::max(width, 0));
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
  if (data_record_number < 0 || data_record_number > 9999) console::raise_error(kOverflow);
  std::string entry;
  for (const std::string& value : values) entry += index_key(value);
  std::string digits = std::to_string(data_record_number);
  return entry + std::string(4 - digits.size(), '0') + digits;
}

float index_entry_record_number(std::string_view entry) {
  return files::text_to_number(entry.substr(entry.size() - std::min<size_t>(entry.size(), 4)));
}

std::string data_end_marker(int record_length) {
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
  return !field_one_value.empty() &&
         field_one_value.find_first_not_of(kDeletedChar) == std::string_view::npos;
}

Consistency check_consistency(const Header& header, std::string_view index_bytes,
                              std::string_view data_bytes) {
  Consistency result;
  const int entry_length = index_entry_length(header);
  const int record_length = data_record_length(header);
  // Widths below 0 can leave no room for a record: then no record of the data file can be read.
  if (record_length < 1) {
    result.problems.push_back("header gives records of " + std::to_string(record_length) +
                              " bytes");
    return result;
  }

  // Rule 1: the entries before the first one that begins with "\" are the records.
  for (int position = 1;; ++position) {
    size_t offset = static_cast<size_t>(position - 1) * static_cast<size_t>(entry_length);
    if (offset >= index_bytes.size()) break;
    if (index_bytes[offset] == kEndMarkerChar) {
      result.end_position = position;
      break;
    }
  }
  if (result.end_position == 0) {
    result.problems.push_back("index has no end marker");
    return result;
  }

  // Rule 2: the data file reaches at least to the end of the end marker's position.
  size_t needed = static_cast<size_t>(result.end_position) * static_cast<size_t>(record_length);
  if (data_bytes.size() < needed) {
    result.problems.push_back("data file has " + std::to_string(data_bytes.size()) +
                              " bytes, fewer than " + std::to_string(needed));
  } else if (data_bytes[needed - static_cast<size_t>(record_length)] != kEndMarkerChar) {
    // The data file's end marker stands at the same position as the index's.
    result.problems.push_back("data file has no end marker at position " +
                              std::to_string(result.end_position));
  }

  // Rules 3 and 4: every entry names a data record of the file, whose field 1 does not begin
  // with "\".
  const size_t data_records = record_length > 0 ? data_bytes.size() / record_length : 0;
  const bool field_one_empty = header.widths.empty() || header.widths[0] < 1;
  for (int position = 1; position < result.end_position; ++position) {
    std::string entry = record_at(index_bytes, position, entry_length);
    std::string where = "entry " + std::to_string(position);
    int number = 0;
    try {
      number = files::round_to_whole(index_entry_record_number(entry));
    } catch (const console::Failure&) {
      result.problems.push_back(where + " holds no record number");
      continue;
    }
    if (number < 1 || static_cast<size_t>(number) > data_records) {
      result.problems.push_back(where + " names data record " + std::to_string(number) + " of " +
                                std::to_string(data_records));
      continue;
    }
    size_t offset = static_cast<size_t>(number - 1) * static_cast<size_t>(record_length);
    if (!field_one_empty && data_bytes[offset] == kEndMarkerChar) {
      result.problems.push_back(where + " names data record " + std::to_string(number) +
                                ", whose field 1 begins with \\");
    }
  }
  result.consistent = result.problems.empty();
  return result;
}

}  // namespace database
