// SPDX-License-Identifier: MIT
#pragma once
// Comma-separated values as RFC 4180 has them: fields separated by commas, rows ended by CR LF (a
// bare LF is taken too), a field quoted when it holds a comma, a quote or a line end, a quote
// inside a quoted field doubled. Texts here are bytes; the caller converts characters.

#include <string>
#include <string_view>
#include <vector>

namespace manager {

// One row of a CSV text and the line (from 1) it begins on.
struct CsvRow {
  int line = 0;
  std::vector<std::string> values;
  bool blank = false;  // the line held nothing at all (not even "")
};

struct CsvText {
  std::vector<CsvRow> rows;
  bool ok = false;
  int error_line = 0;  // where the text breaks the rules
  std::string error;   // what is wrong there
};

// Reads the rows of a CSV text one by one, as parse_csv takes them.
class CsvReader {
 public:
  explicit CsvReader(std::string_view text);
  // The next row into *row, whose storage is used again; false at the end of the text, or when
  // the text breaks the rules there (failed() then, error_line() and error() saying where and
  // why).
  bool next(CsvRow* row);
  bool failed() const { return failed_; }
  int error_line() const { return error_line_; }
  const std::string& error() const { return error_; }

 private:
  bool fail(int line, std::string message);
  // Consumes a line end at `at_` (CR LF, LF, or a CR alone); false when there is none.
  bool line_end();

  std::string_view text_;
  size_t at_ = 0;
  int line_ = 1;
  bool failed_ = false;
  int error_line_ = 0;
  std::string error_;
};

// Splits `text` into rows. A UTF-8 byte-order mark at the start is skipped; the line end after
// the last row may be missing. Every line is a row (an empty line is a row of one empty value).
// A quote inside an unquoted field, anything but a comma or line end after a closing quote, and
// a quoted field that never closes break the rules.
CsvText parse_csv(std::string_view text);

// One row: the values joined by commas, each quoted when it must be (also when it begins with
// the byte-order mark, which the reader skips at the start of a text, and a row's only value
// when it is empty, so that the row is no blank line), and CR LF.
std::string csv_row(const std::vector<std::string>& values);

// Appends one value to a row being written, quoted when it must be, as csv_row writes it;
// `alone`: the value is the row's only one.
void append_csv_value(std::string& row, std::string_view value, bool alone = false);

}  // namespace manager
