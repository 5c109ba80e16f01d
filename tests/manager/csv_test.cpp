// SPDX-License-Identifier: MIT
// The CSV reader and writer: rows, quoting, line ends and the line each row begins on.

#include "manager/operations/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manager/operations/cp437_text.h"

namespace {

using Values = std::vector<std::string>;

// Feeds text to parse_csv and compares rows, line numbers and errors with tables, then sends
// values through csv_row and back. Lines count from 1, and line ends inside quotes count too, so a
// row's line can be further on than its place among the rows. The last test takes the 256 codes of
// code page 437 to UTF-8 and back, and tries input that must be refused.
struct Parsed {
  const char* what;
  std::string text;
  std::vector<Values> rows;
  std::vector<int> lines;
};

TEST(Csv, RowsValuesAndTheLinesTheyBeginOn) {
  const std::vector<Parsed> cases = {
      {"CR LF and LF", "a,b\r\nc,d\ne,f", {{"a", "b"}, {"c", "d"}, {"e", "f"}}, {1, 2, 3}},
      {"empty values", ",\r\n,x,\r\n", {{"", ""}, {"", "x", ""}}, {1, 2}},
      {"quoted line ends count as lines",
       "\"a\r\nb\nc\",d\r\ne,f\r\n",
       {{"a\r\nb\nc", "d"}, {"e", "f"}},
       {1, 4}},
      {"doubled quotes and commas", "\"x \"\"y\"\", z\",\"\"\r\n", {{"x \"y\", z", ""}}, {1}},
      {"byte-order mark", "\xEF\xBB\xBFN,M\r\n", {{"N", "M"}}, {1}},
      {"an empty line is one empty value", "a\r\n\r\nb\r\n", {{"a"}, {""}, {"b"}}, {1, 2, 3}},
      {"blanks are kept", " a , b \r\n", {{" a ", " b "}}, {1}},
      {"nothing", "", {}, {}},
  };
  for (const Parsed& parsed : cases) {
    const manager::CsvText csv = manager::parse_csv(parsed.text);
    ASSERT_TRUE(csv.ok) << parsed.what << ": " << csv.error;
    std::vector<Values> rows;
    std::vector<int> lines;
    for (const manager::CsvRow& row : csv.rows) {
      rows.push_back(row.values);
      lines.push_back(row.line);
    }
    EXPECT_EQ(rows, parsed.rows) << parsed.what;
    EXPECT_EQ(lines, parsed.lines) << parsed.what;
  }
}

TEST(Csv, BrokenRulesNameTheirLine) {
  struct Broken {
    std::string text;
    int line;
    const char* error;
  };
  const std::vector<Broken> cases = {
      {"a\r\nb\"c\r\n", 2, "a quote inside a value that is not quoted"},
      {"a\r\n\"b\"c\r\n", 2, "something follows a closing quote"},
      {"a\r\nb\r\n\"c\r\nd\r\n", 3, "a quoted value is not closed"},
  };
  for (const Broken& broken : cases) {
    const manager::CsvText csv = manager::parse_csv(broken.text);
    EXPECT_FALSE(csv.ok) << broken.text;
    EXPECT_EQ(csv.error_line, broken.line) << broken.text;
    EXPECT_EQ(csv.error, broken.error) << broken.text;
  }
}

TEST(Csv, WriterQuotesOnlyWhatMustBeQuotedAndReadsBackTheSame) {
  const Values values = {"plain", "a,b", "say \"x\"", "two\r\nlines", "", " blank "};
  const std::string row = manager::csv_row(values);
  EXPECT_EQ(row, "plain,\"a,b\",\"say \"\"x\"\"\",\"two\r\nlines\",, blank \r\n");
  const manager::CsvText csv = manager::parse_csv(row + row);
  ASSERT_TRUE(csv.ok);
  ASSERT_EQ(csv.rows.size(), 2u);
  EXPECT_EQ(csv.rows[0].values, values);
  EXPECT_EQ(csv.rows[1].line, 3);
}

// Unquoted, a first value that begins with the byte-order mark would lose it when read back.
TEST(Csv, WriterQuotesAValueThatBeginsWithTheByteOrderMark) {
  const Values values = {"\xEF\xBB\xBFN", "M"};
  const std::string row = manager::csv_row(values);
  // With the quote standing before the mark, the text no longer begins with a byte-order mark that
  // the parser would drop.
  EXPECT_EQ(row, "\"\xEF\xBB\xBFN\",M\r\n");
  const manager::CsvText csv = manager::parse_csv(row);
  ASSERT_TRUE(csv.ok);
  ASSERT_EQ(csv.rows.size(), 1u);
  EXPECT_EQ(csv.rows[0].values, values);
}

TEST(Cp437Text, EveryCodeOutsideTheControlsComesBackFromItsUtf8) {
  for (int code = 0; code < 256; ++code) {
    // Built with a length of 1, so code 0 gives a string of one zero byte and not an empty one.
    const std::string byte(1, static_cast<char>(code));
    std::string back;
    std::string problem;
    ASSERT_TRUE(manager::utf8_to_cp437(manager::cp437_to_utf8(byte), &back, &problem)) << code;
    EXPECT_EQ(back, byte) << code;
  }
  EXPECT_EQ(manager::cp437_to_utf8("caf\x82\r"), "café\r");
  std::string bytes;
  std::string problem;
  EXPECT_FALSE(manager::utf8_to_cp437("\xC3", &bytes, &problem));  // cut short
  EXPECT_EQ(problem, "is not UTF-8 (a byte \\xC3)");
  // These two bytes would decode to 2F, the code of /, which UTF-8 allows in its one-byte form
  // only.
  EXPECT_FALSE(manager::utf8_to_cp437("\xC0\xAF", &bytes, &problem));  // overlong "/"
  // This is valid UTF-8, so the message quotes the character itself, where a malformed byte is
  // shown in hex.
  EXPECT_FALSE(manager::utf8_to_cp437("€", &bytes, &problem));
  EXPECT_EQ(problem, "holds '€', a character without a PC form");
}

}  // namespace
