// SPDX-License-Identifier: MIT
// Fuzz target: KALIDOR's CSV reader. The input is an import file's bytes. The reader either
// refuses the text, naming one of its own rules and a line of the text, or splits it into rows
// whose lines rise from 1 and lie within the text; the rows written back by the CSV writer read
// back as the same rows on the same lines, and writing those gives the same text again.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "manager/operations/csv.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// The lines of `text` as the reader counts them: one more than its line ends (CR LF, LF, CR).
int line_count(std::string_view text) {
  int lines = 1;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\n' || (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'))) {
      ++lines;
    }
  }
  return lines;
}

bool is_reader_error(const std::string& error) {
  return error == "a quote inside a value that is not quoted" ||
         error == "something follows a closing quote" || error == "a quoted value is not closed";
}

std::string written(const manager::CsvText& csv) {
  std::string text;
  for (const manager::CsvRow& row : csv.rows) text += manager::csv_row(row.values);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const manager::CsvText csv = manager::parse_csv(text);
  const int lines = line_count(text);
  if (!csv.ok) {
    FUZZ_CHECK(is_reader_error(csv.error), "a refusal names one of the reader's rules");
    FUZZ_CHECK(csv.error_line >= 1 && csv.error_line <= lines, "a refusal names a line");
    return 0;
  }
  FUZZ_CHECK(csv.error.empty() && csv.error_line == 0, "a text read names no problem");
  const bool only_mark = text == "\xEF\xBB\xBF";
  FUZZ_CHECK(csv.rows.empty() == (text.empty() || only_mark), "a text of any byte has a row");
  size_t value_bytes = 0;
  int previous_line = 0;
  for (const manager::CsvRow& row : csv.rows) {
    FUZZ_CHECK(!row.values.empty(), "every row has a value");
    FUZZ_CHECK(row.line > previous_line && row.line <= lines, "rows begin on rising lines");
    FUZZ_CHECK(previous_line != 0 || row.line == 1, "the first row begins on line 1");
    previous_line = row.line;
    for (const std::string& value : row.values) value_bytes += value.size();
  }
  FUZZ_CHECK(value_bytes <= text.size(), "values hold no byte the text does not");

  const std::string text_written = written(csv);
  const manager::CsvText again = manager::parse_csv(text_written);
  FUZZ_CHECK(again.ok, "what the writer makes reads without a problem");
  FUZZ_CHECK(again.rows.size() == csv.rows.size(), "the written rows read back as many rows");
  for (size_t i = 0; i < csv.rows.size(); ++i) {
    FUZZ_CHECK(again.rows[i].values == csv.rows[i].values, "a written row reads back the same");
    FUZZ_CHECK(again.rows[i].line == csv.rows[i].line, "a written row begins on the same line");
  }
  FUZZ_CHECK(written(again) == text_written, "the rows read back are written the same");
  return 0;
}
