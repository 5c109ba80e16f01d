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
};

struct CsvText {
  std::vector<CsvRow> rows;
  bool ok = false;
  int error_line = 0;  // where the text breaks the rules
  std::string error;   // what is wrong there
};

// Splits `text` into rows. A UTF-8 byte-order mark at the start is skipped; the line end after
// the last row may be missing. Every line is a row (an empty line is a row of one empty value).
// A quote inside an unquoted field, anything but a comma or line end after a closing quote, and
// a quoted field that never closes break the rules.
CsvText parse_csv(std::string_view text);

// One row: the values joined by commas, each quoted when it must be (also when it begins with
// the byte-order mark, which the reader skips at the start of a text), and CR LF.
std::string csv_row(const std::vector<std::string>& values);

}  // namespace manager
