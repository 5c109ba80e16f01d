// SPDX-License-Identifier: MIT
#include "manager/operations/csv.h"

namespace manager {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A value that begins with the byte-order mark is quoted too: at the start of a text the reader
// would skip the mark.
bool needs_quotes(std::string_view value) {
  // One pass over the value (find_first_of looks each character up in the set anew).
  for (const char c : value) {
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  }
  return value.substr(0, kByteOrderMark.size()) == kByteOrderMark;
}

// Whether `c` ends a value that is not quoted: a comma, a line end, or a quote (which breaks
// the rules there).
bool ends_plain_value(char c) {
  return c == ',' || c == '\n' || c == '\r' || c == '"';
}

}  // namespace

CsvReader::CsvReader(std::string_view text) : text_(text) {
  if (text_.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    text_.remove_prefix(kByteOrderMark.size());
  }
}

bool CsvReader::fail(int line, std::string message) {
  failed_ = true;
  error_line_ = line;
  error_ = std::move(message);
  return false;
}

bool CsvReader::line_end() {
  if (at_ < text_.size() && text_[at_] == '\r') {
    ++at_;
    if (at_ < text_.size() && text_[at_] == '\n') ++at_;
  } else if (at_ < text_.size() && text_[at_] == '\n') {
    ++at_;
  } else {
    return false;
  }
  ++line_;
  return true;
}

bool CsvReader::next(CsvRow* row) {
  if (failed_ || at_ >= text_.size()) return false;
  row->line = line_;
  row->blank = text_[at_] == '\r' || text_[at_] == '\n';
  size_t count = 0;
  for (;;) {
    if (row->values.size() <= count) row->values.emplace_back();
    std::string& value = row->values[count++];
    value.clear();
    if (at_ < text_.size() && text_[at_] == '"') {
      const int opened_on = line_;
      ++at_;
      for (;;) {
        if (at_ >= text_.size()) return fail(opened_on, "a quoted value is not closed");
        const size_t quote = text_.find('"', at_);
        const size_t end = quote == std::string_view::npos ? text_.size() : quote;
        // The line ends inside the quotes count as lines (CR LF once).
        for (size_t i = at_; i < end; ++i) {
          const char c = text_[i];
          if (c == '\n' || (c == '\r' && !(i + 1 < text_.size() && text_[i + 1] == '\n'))) {
            ++line_;
          }
        }
        value.append(text_.substr(at_, end - at_));
        at_ = end;
        if (at_ >= text_.size()) continue;
        if (at_ + 1 < text_.size() && text_[at_ + 1] == '"') {
          value += '"';
          at_ += 2;
          continue;
        }
        ++at_;
        break;
      }
      if (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '\r' && text_[at_] != '\n') {
        return fail(line_, "something follows a closing quote");
      }
    } else {
      size_t stop = at_;
      while (stop < text_.size() && !ends_plain_value(text_[stop])) ++stop;
      if (stop < text_.size() && text_[stop] == '"') {
        return fail(line_, "a quote inside a value that is not quoted");
      }
      value.assign(text_.substr(at_, stop - at_));
      at_ = stop;
    }
    if (at_ < text_.size() && text_[at_] == ',') {
      ++at_;
      continue;
    }
    line_end();
    break;
  }
  row->values.resize(count);
  return true;
}

CsvText parse_csv(std::string_view text) {
  CsvText result;
  CsvReader reader(text);
  CsvRow row;
  while (reader.next(&row)) result.rows.push_back(row);
  if (reader.failed()) {
    result.error_line = reader.error_line();
    result.error = reader.error();
    return result;
  }
  result.ok = true;
  return result;
}

void append_csv_value(std::string& row, std::string_view value, bool alone) {
  if (!needs_quotes(value) && !(alone && value.empty())) {
    row += value;
    return;
  }
  row += '"';
  for (char c : value) {
    if (c == '"') row += '"';
    row += c;
  }
  row += '"';
}

std::string csv_row(const std::vector<std::string>& values) {
  std::string row;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) row += ',';
    append_csv_value(row, values[i], values.size() == 1);
  }
  return row + "\r\n";
}

}  // namespace manager
