/*
 * Turns comma-separated text into rows of values and a row of values back into text, byte by byte.
 * The reader goes through the text once with one position and one line counter, which its two
 * lambdas share, and stops at the first broken rule. The writer quotes just those values the
 * reader would otherwise split, refuse or shorten, so the two must change together.
 */
#include "manager/csv.h"

namespace manager {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A value that begins with the byte-order mark is quoted too: at the start of a text the reader
// would skip the mark.
bool needs_quotes(std::string_view value) {
  return value.find_first_of(",\"\r\n") != std::string_view::npos ||
         value.substr(0, kByteOrderMark.size()) == kByteOrderMark;
}

}  // namespace

CsvText parse_csv(std::string_view text) {
  CsvText result;
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    text.remove_prefix(kByteOrderMark.size());
  }
  size_t at = 0;
  int line = 1;
  // Rows finished before the error stay in the result, the row in progress is dropped, and `ok` is
  // still false.
  auto fail = [&](std::string message) {
    result.error_line = line;
    result.error = std::move(message);
    return result;
  };
  // Consumes a line end at `at` (CR LF, LF, or a CR alone); false when there is none.
  auto line_end = [&] {
    if (at < text.size() && text[at] == '\r') {
      ++at;
      if (at < text.size() && text[at] == '\n') ++at;
    } else if (at < text.size() && text[at] == '\n') {
      ++at;
    } else {
      return false;
    }
    ++line;
    return true;
  };
  while (at < text.size()) {
    CsvRow row;
    row.line = line;
    for (;;) {
      std::string value;
      if (at < text.size() && text[at] == '"') {
        const int opened_on = line;
        ++at;
        for (;;) {
          if (at >= text.size()) {
            // The error names the line of the opening quote, since by now the counter may have run
            // to the end of the text.
            line = opened_on;
            return fail("a quoted value is not closed");
          }
          const char c = text[at];
          if (c == '"') {
            if (at + 1 < text.size() && text[at + 1] == '"') {
              value += '"';
              at += 2;
              continue;
            }
            ++at;
            break;
          }
          // The CR of a CR LF is not counted, as its LF will be; the bytes themselves are kept
          // unchanged.
          if (c == '\n' || (c == '\r' && !(at + 1 < text.size() && text[at + 1] == '\n'))) ++line;
          value += c;
          ++at;
        }
        if (at < text.size() && text[at] != ',' && text[at] != '\r' && text[at] != '\n') {
          return fail("something follows a closing quote");
        }
      } else {
        while (at < text.size() && text[at] != ',' && text[at] != '\r' && text[at] != '\n') {
          if (text[at] == '"') return fail("a quote inside a value that is not quoted");
          value += text[at];
          ++at;
        }
      }
      row.values.push_back(std::move(value));
      if (at < text.size() && text[at] == ',') {
        ++at;
        // Another value follows a comma even at the end of the text: "a," is two values, the
        // second empty.
        continue;
      }
      line_end();
      break;
    }
    result.rows.push_back(std::move(row));
  }
  result.ok = true;
  return result;
}

std::string csv_row(const std::vector<std::string>& values) {
  std::string row;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) row += ',';
    if (!needs_quotes(values[i])) {
      row += values[i];
      continue;
    }
    row += '"';
    for (char c : values[i]) {
      if (c == '"') row += '"';
      row += c;
    }
    row += '"';
  }
  return row + "\r\n";
}

}  // namespace manager
