// SPDX-License-Identifier: MIT
// The header loader shared by the programs: name and width pairs read through the numbered files,
// each read a numbered step of the loading program, and the program's limits.

#include "program/header_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "database/formats.h"
#include "program/error_trap.h"
#include "tests/support/drive_fixture.h"
#include "tests/support/scripted_terminal.h"

namespace testing_support {
namespace {

using program::HeaderLimits;
using program::WidthRead;

// Feeds header files, given as raw bytes, to load_header and checks the three ways a load can end:
// a field list, an empty result with the reason for the refusal, or a ProgramStop carrying an
// error and step number. The fixture's load writes the bytes to B:MAIL.HDR and reads them back
// through file number 3, so tests can look at that table entry to see whether the header was
// closed. No handler is armed, which is why a failing step surfaces as a stop that stopped_loading
// can catch.
const std::vector<std::string> kNameCityZip = {"NAME", "CITY", "ZIP"};
const std::vector<int> kWidths = {20, 15, 5};

class HeaderLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console::start_console(rt_.console, terminal_);
    rt_.files = drives_.open_files(files::real_file_system());
  }

  // Loads B:MAIL.HDR holding `bytes` with steps 11 (open), 12 (end test), 13 (name), 14 (width).
  // `refusal`, when given, gets why a refused header was refused.
  std::optional<database::FieldList> load(const std::string& bytes, HeaderLimits limits = {},
                                          program::HeaderRefusal* refusal = nullptr) {
    // The file is written anew on each call, so the cases of a table do not depend on one another.
    drives_.write_file('B', "MAIL.HDR", bytes);
    return program::load_header(rt_, "B:MAIL",
                                {.file = 3, .steps = {11, 12, 13, 14}, .limits = limits}, refusal);
  }

  // How a load that fails without a handler armed ends: the standard report.
  program::Outcome stopped_loading(const std::string& bytes, HeaderLimits limits = {}) {
    // A load that returns is recorded as a failure and yields a default outcome, so the caller's
    // remaining comparisons still run.
    try {
      load(bytes, limits);
    } catch (const program::ProgramStop& stop) {
      return stop.outcome;
    }
    ADD_FAILURE() << "the load did not stop";
    return {};
  }

  // Members are destroyed in reverse order, so the runtime goes before the terminal its console
  // was started with.
  DriveFixture drives_;
  ScriptedTerminal terminal_;
  program::Runtime rt_;
};

TEST_F(HeaderLoaderTest, ReadsNameAndWidthPairsToTheEndOfTheData) {
  // Every spelling must give the same three fields. In the JUNK case, reading past byte 26 would
  // add a fourth field of width 9.
  const struct {
    const char* label;
    std::string bytes;
  } cases[] = {
      {"plain", "NAME\r\n20\r\nCITY\r\n15\r\nZIP\r\n5\r\n"},
      {"no line end after the last width", "NAME\r\n20\r\nCITY\r\n15\r\nZIP\r\n5"},
      {"byte 26 after the last width", "NAME\r\n20\r\nCITY\r\n15\r\nZIP\r\n5\x1a"},
      {"byte 26 ends the text",
       std::string("NAME\r\n20\r\nCITY\r\n15\r\nZIP\r\n5\r\n\x1aJUNK\r\n9\r\n")},
      {"blanks around the width", "NAME\r\n 20 \r\nCITY\r\n15  \r\nZIP\r\n  5\r\n"},
      {"letters right after the width", "NAME\r\n20x\r\nCITY\r\n15\r\nZIP\r\n5\r\n"},
      // The width item ends at the blank; what follows is read as the next name.
      {"name on the width line", "NAME\r\n20 CITY\r\n15\r\nZIP\r\n5\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::optional<database::FieldList> fields = load(c.bytes);
    ASSERT_TRUE(fields.has_value());
    EXPECT_EQ(fields->count, 3);
    EXPECT_EQ(fields->names, kNameCityZip);
    EXPECT_EQ(fields->widths, kWidths);
    // The data length is the sum of the widths plus one: 20 + 15 + 5 + 1 = 41.
    EXPECT_EQ(fields->data_length, 41);
    EXPECT_EQ(fields->index_length, 10);
    EXPECT_FALSE(rt_.files.table[3].has_value()) << "the header file stays open";
  }
}

TEST_F(HeaderLoaderTest, KeepsNamesWhole) {
  // A name is its whole line, so the comma, the inner blank and the leading blanks stay part of
  // it, unlike the blanks around a width.
  std::optional<database::FieldList> fields = load("AMOUNT, NET #\r\n8\r\n  lead\r\n3\r\n");
  ASSERT_TRUE(fields.has_value());
  EXPECT_EQ(fields->names, (std::vector<std::string>{"AMOUNT, NET #", "  lead"}));
  EXPECT_EQ(fields->widths, (std::vector<int>{8, 3}));

  const std::string name(255, 'N');
  fields = load(name + "\r\n7\r\n");
  ASSERT_TRUE(fields.has_value());
  EXPECT_EQ(fields->names, (std::vector<std::string>{name}));
  EXPECT_EQ(fields->widths, (std::vector<int>{7}));
}

TEST_F(HeaderLoaderTest, ReadsBackWhatIsWritten) {
  // Ties the writer to the reader: text made by header_file_text must load as the same names and
  // widths.
  const database::FieldList written =
      database::make_field_list({"NAME", "CITY", "ZIP", "BALANCE#"}, {20, 15, 5, 1});
  const std::optional<database::FieldList> read = load(database::header_file_text(written));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->names, written.names);
  EXPECT_EQ(read->widths, written.widths);
}

TEST_F(HeaderLoaderTest, AnEmptyHeaderHasNoFields) {
  // No data is a valid header, told apart from a refused one by the result having a value. The
  // data length is then 0 + 1 = 1.
  for (const std::string& bytes : {std::string(), std::string("\x1aNAME\r\n5\r\n")}) {
    const std::optional<database::FieldList> fields = load(bytes);
    ASSERT_TRUE(fields.has_value());
    EXPECT_EQ(fields->count, 0);
    EXPECT_EQ(fields->data_length, 1);
  }
}

// Failures are reported with the loading program's step numbers.
TEST_F(HeaderLoaderTest, FailuresCarryTheStepNumbersGiven) {
  // A missing width shows up at step 14, since the end test and the name read before it succeed.
  // With the empty line, that line itself is taken as a name and the width after it is missing.
  // The literal with byte 26 is split because the digits of "15" would otherwise be read as part
  // of the hex escape.
  const struct {
    const char* label;
    std::string bytes;
    int error;
    int step;
  } cases[] = {
      {"empty line after the last width", "NAME\r\n20\r\nCITY\r\n15\r\n\r\n", 62, 14},
      {"no width line", "NAME\r\n20\r\nCITY\r\n", 62, 14},
      {"name at the very end", "NAME\r\n20\r\nCITY", 62, 14},
      {"byte 26 before the width", std::string("NAME\r\n20\r\nCITY\r\n\x1a") + "15\r\n", 62, 14},
      {"only blanks where the width should be", "NAME\r\n   ", 62, 14},
      {"a width that no whole number holds", "NAME\r\n40000\r\n", 6, 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const program::Outcome outcome = stopped_loading(c.bytes);
    EXPECT_EQ(outcome.error_number, c.error);
    EXPECT_EQ(outcome.step_number, c.step);
  }
  // The load helper would write the file again, so load_header is called directly; the open at
  // step 11 then finds nothing.
  std::filesystem::remove(drives_.path('B', "MAIL.HDR"));
  const program::Outcome missing = [&] {
    try {
      program::load_header(rt_, "B:MAIL", {.file = 3, .steps = {11, 12, 13, 14}, .limits = {}});
    } catch (const program::ProgramStop& stop) {
      return stop.outcome;
    }
    return program::Outcome{};
  }();
  EXPECT_EQ(missing.error_number, 53);
  EXPECT_EQ(missing.step_number, 11);
}

TEST_F(HeaderLoaderTest, TheProgramsLimitsRefuseAHeader) {
  // Builds a header of numbered fields that share one width: pairs(2, "1") gives the lines F1, 1,
  // F2, 1.
  auto pairs = [](int count, const std::string& width) {
    std::string bytes;
    for (int i = 1; i <= count; ++i) bytes += 'F' + std::to_string(i) + "\r\n" + width + "\r\n";
    return bytes;
  };
  // max_fields is left at its default, which the cases below pin down: 42 fields load and 43 are
  // refused unless the limit is raised.
  const HeaderLimits whole = {.whole_widths = true, .min_width = 1};
  const program::HeaderRefusal too_many = {.too_many_fields = true};
  // Fields are counted from 1. With widths 1, 0 and -1 the reported field is 2, the first one
  // refused, and the third is not mentioned.
  auto width_of = [](int field) { return program::HeaderRefusal{.refused_width = field}; };
  // The same bytes can load or be refused depending on the limits: 2.5 is refused where whole
  // widths are asked for and otherwise rounds to 3. Likewise 1E10 is refused under whole widths,
  // while 40000 under the default limits raised error 6 in the test above. Read as a whole line,
  // "1 2" is 12; read as an item, it would end at the blank.
  const struct {
    const char* label;
    std::string bytes;
    HeaderLimits limits;
    std::optional<std::vector<int>> widths;  // empty: refused
    program::HeaderRefusal why = {};         // when refused
  } cases[] = {
      {"42 fields", pairs(42, "1"), whole, std::vector<int>(42, 1)},
      {"43 fields", pairs(43, "1"), whole, std::nullopt, too_many},
      {"43 fields, limit 50", pairs(43, "1"), {.max_fields = 50}, std::vector<int>(43, 1)},
      {"a fraction, whole widths", "A\r\n2.5\r\n", whole, std::nullopt, width_of(1)},
      {"a fraction, rounded", "A\r\n2.5\r\n", {}, std::vector<int>{3}},
      {"a width of 0, at least 1", "A\r\n0\r\n", whole, std::nullopt, width_of(1)},
      {"the first of two refused widths", "A\r\n1\r\nB\r\n0\r\nC\r\n-1\r\n", whole, std::nullopt,
       width_of(2)},
      {"a width of 0, any width", "A\r\n0\r\n", {}, std::vector<int>{0}},
      {"a huge whole width", "A\r\n1E10\r\n", whole, std::nullopt, width_of(1)},
      // A whole line is one number: the blank inside it is ignored.
      {"width as a whole line",
       "A\r\n1 2\r\n",
       {.width_read = WidthRead::kWholeLine},
       std::vector<int>{12}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A new object for each case keeps the reason of an earlier refusal from showing up in a later
    // one.
    program::HeaderRefusal why;
    const std::optional<database::FieldList> fields = load(c.bytes, c.limits, &why);
    // This has to stop the test on a mismatch, because the branch below reads the expected widths
    // whenever fields were loaded.
    ASSERT_EQ(fields.has_value(), c.widths.has_value());
    if (fields) {
      EXPECT_EQ(fields->widths, *c.widths);
    } else {
      // Both members are compared, so a refusal for one reason must leave the other at its
      // default.
      EXPECT_EQ(why.too_many_fields, c.why.too_many_fields);
      EXPECT_EQ(why.refused_width, c.why.refused_width);
    }
    // Checked after both outcomes: a refusal partway through the header must close the file just
    // as a full read does.
    EXPECT_FALSE(rt_.files.table[3].has_value()) << "the header file stays open";
  }
}

}  // namespace
}  // namespace testing_support
