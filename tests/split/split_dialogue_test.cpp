// SPDX-License-Identifier: MIT
// The split dialogue and the range it gives: the field list in two columns, the field chosen by
// its exact name, the bounds filled to the field's width and compared in text order, the index
// pre-filter and the early stop, which keep the data records read to the range.

#include <gtest/gtest.h>

#include <map>

#include "console/keys.h"
#include "tests/split/split_fixture.h"
#include "tests/support/recording_file_system.h"

namespace testing_support {
namespace {

using program::StopKind;
using testing_support::keys;

const std::string kFieldPrompt =
    "WHICH FIELD WOULD YOU LIKE TO USE TO SPLIT THE FILE? (Enter the NAME)";

// An 80-column row with the texts placed at their columns, trailing blanks removed.
std::string placed(const std::map<int, std::string>& texts) {
  std::string row(80, ' ');
  for (const auto& [column, text] : texts) row.replace(column - 1, text.size(), text);
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

// The keys that type each text and press Enter after it.
std::vector<console::Key> lines(std::initializer_list<std::string_view> texts) {
  std::vector<console::Key> script;
  for (std::string_view text : texts) {
    for (console::Key key : testing_support::typed(text)) script.push_back(key);
    script.push_back(console::char_key(13));
  }
  return script;
}

std::vector<console::Key> operator+(std::vector<console::Key> a,
                                    const std::vector<console::Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class SplitDialogueTest : public TorvalkTest {
 protected:
  // The new data file's records, each cut to its first `width` characters.
  std::vector<std::string> new_records(int record_length, int width) {
    const std::string bytes = fixture_.read_file('A', "NEW.DTA");
    std::vector<std::string> values;
    for (size_t offset = 0; offset + record_length <= bytes.size(); offset += record_length) {
      values.push_back(bytes.substr(offset, static_cast<size_t>(width)));
    }
    return values;
  }
};

TEST_F(SplitDialogueTest, FieldListFillsTwoColumnsByThePrintZones) {
  const struct {
    std::vector<std::string> names;
    std::vector<std::string> rows;
  } cases[] = {
      {{"NAME", "CITY", "ZIP"},
       {placed({{1, " 1"}, {15, "NAME"}, {43, " 3"}, {57, "ZIP"}}),
        placed({{1, " 2"}, {15, "CITY"}, {43, " 4"}})}},
      {{"NAME", "CITY", "ZIP", "NOTE"},
       {placed({{1, " 1"}, {15, "NAME"}, {43, " 3"}, {57, "ZIP"}}),
        placed({{1, " 2"}, {15, "CITY"}, {43, " 4"}, {57, "NOTE"}})}},
      {{"ONLY"}, {placed({{1, " 1"}, {15, "ONLY"}, {43, " 2"}})}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names.size());
    const database::FieldList header =
        database::make_field_list(c.names, std::vector<int>(c.names.size(), 4));
    write_database("MAIL", header, {});
    TorvalkRun run = start({"MAIL", 1}, keys({"x"}) + lines({"NEW"}));
    const console::Screen& s = run.screen();
    // Result prompt on row 14, two empty lines, the list from row 17, an empty line, the prompt.
    EXPECT_EQ(trimmed_row(s, 15), "");
    EXPECT_EQ(trimmed_row(s, 16), "");
    for (size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(trimmed_row(s, 17 + static_cast<int>(i)), c.rows[i]);
    }
    const int prompt_row = 18 + static_cast<int>(c.rows.size());
    EXPECT_EQ(trimmed_row(s, prompt_row - 1), "");
    EXPECT_EQ(row_of(s, prompt_row).substr(0, 71), kFieldPrompt + "  ");
    EXPECT_EQ(s.cursor_row, prompt_row);
    EXPECT_EQ(s.cursor_column, 72);
    empty_drive('A');
  }
}

TEST_F(SplitDialogueTest, OnlyTheExactNameChoosesAField) {
  write_mail();
  TorvalkRun run = start({"MAIL", 1}, keys({"x"}) + lines({"NEW", "name", "1", "NAME"}));
  // The prompts reached row 24, so the screen scrolled by four rows.
  EXPECT_EQ(shown_rows(run.screen()).substr(shown_rows(run.screen()).find("16|")),
            "16|" + kFieldPrompt +
                "  name\n"
                "17|name IS NOT IN B:MAIL\n"
                "19|" +
                kFieldPrompt +
                "  1\n"
                "20|1 IS NOT IN B:MAIL\n"
                "22|" +
                kFieldPrompt +
                "  NAME\n"
                "24|WHAT IS THE LOWER VALUE TO SPLIT WITH:\n");
  EXPECT_EQ(run.program->copy.selection.split_field, 1);
}

// Split by KEY; each case's values stand in the index in the order given (sorted, unless the case
// is about the order). The copy holds the values between the bounds, both included, in text order.
TEST_F(SplitDialogueTest, BoundsAreFilledToTheFieldWidthAndComparedInTextOrder) {
  const struct {
    const char* what;
    int width;
    std::vector<std::string> values;
    const char* lower;
    const char* upper;
    std::vector<std::string> copied;
  } cases[] = {
      {"short upper bound",
       10,
       {"SMIT", "SMITH", "SMITHSON", "TAYLOR"},
       "",
       "SMITH",
       {"SMIT", "SMITH"}},
      {"short lower bound",
       10,
       {"SMIT", "SMITH", "SMITHSON"},
       "SMITH",
       "ZZ",
       {"SMITH", "SMITHSON"}},
      {"empty lower bound", 4, {"0", "A", "~~"}, "", "~~~~", {"0", "A", "~~"}},
      {"empty upper bound", 4, {"", " ", "A", ""}, "", "", {"", " "}},
      {"long lower bound", 3, {"ABC", "ABD"}, "ABCD", "ZZZ", {"ABD"}},
      {"long upper bound", 3, {"ABC", "ABD", "ABE"}, "", "ABCD", {"ABC"}},
      {"case", 5, {"Abbot", "Baker", "bell", "zebra"}, "b", "c", {"bell"}},
      {"digits as text", 3, {"10", "100", "9", "11"}, "1", "5", {"10", "100"}},
      {"both bounds equal", 5, {"A", "B", "B", "C"}, "B", "B", {"B", "B"}},
      {"codes above 127", 2, {"A", "\x80", "\xff"}, "~", "\xff\xff", {"\x80", "\xff"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    empty_drive('A');
    const database::FieldList header = database::make_field_list({"NO", "KEY"}, {3, c.width});
    std::vector<std::vector<std::string>> records;
    for (size_t i = 0; i < c.values.size(); ++i)
      records.push_back({std::to_string(i), c.values[i]});
    write_database("MAIL", header, records);
    TorvalkRun run =
        start({"MAIL", 1}, keys({"x"}) + lines({"NEW", "KEY", c.lower, c.upper}) + keys({"x"}));
    ASSERT_EQ(run.outcome.kind, StopKind::kHandedOver) << screen_dump(run.screen());
    std::vector<std::string> expected;
    for (const std::string& value : c.copied)
      expected.push_back(database::fit_to_width(value, c.width));
    // The two end markers hold blanks where the key stands.
    expected.insert(expected.end(), 2, std::string(static_cast<size_t>(c.width), ' '));
    std::vector<std::string> keys_copied;
    for (const std::string& record : new_records(4 + c.width, 3 + c.width)) {
      keys_copied.push_back(record.substr(3));
    }
    EXPECT_EQ(keys_copied, expected);
    const std::string lower = c.lower;
    EXPECT_EQ(run.program->copy.selection.lower_bound, lower.size() < static_cast<size_t>(c.width)
                                                           ? database::fit_to_width(lower, c.width)
                                                           : lower);
  }
}

// What a split of the range B to C reads of the data file: Abbot, before the selection exists;
// nothing of Adams, whose index key lies below the range; the range; Clark, whose record ends the
// copy; nothing of Davis. Where the data file holds the records in the index's order, those that
// follow one another on the disk within the bounds' index keys are read in one piece (Baker and
// Bond), and Clark, above "C" by its index key, alone.
TEST_F(SplitDialogueTest, OnlyTheFirstRecordTheRangeAndTheRecordEndingItAreRead) {
  const database::FieldList header = database::make_field_list({"NAME", "CITY"}, {5, 6});
  const uint64_t r = 12;
  const struct {
    const char* data_order;
    std::vector<std::vector<std::string>> data;
    std::vector<int> index_order;
    std::vector<uint64_t> read_offsets;
    uint64_t bytes_read;
    std::vector<size_t> copied;  // places in `data`
  } cases[] = {
      {"another than the index's",
       {{"Davis", "DOVER"},
        {"Clark", "CAIRO"},
        {"Baker", "BERN"},
        {"Adams", "ALBANY"},
        {"Abbot", "AACHEN"}},
       {5, 4, 3, 2, 1},
       {4 * r, 2 * r, 1 * r},
       3 * r,
       {2}},
      {"the index's",
       {{"Abbot", "AACHEN"},
        {"Adams", "ALBANY"},
        {"Baker", "BERN"},
        {"Bond", "BONN"},
        {"Clark", "CAIRO"},
        {"Davis", "DOVER"}},
       {1, 2, 3, 4, 5, 6},
       {0, 2 * r, 4 * r},
       4 * r,
       {2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data_order);
    empty_drive('A');
    write_database("PEOPLE", header, c.data, c.index_order);
    RecordingFileSystem recording(files::real_file_system());
    fs_ = &recording;
    TorvalkRun run =
        start({"PEOPLE", 1}, keys({"x"}) + lines({"NEW", "NAME", "B", "C"}) + keys({"x"}));
    fs_ = &files::real_file_system();
    ASSERT_EQ(run.outcome.kind, StopKind::kHandedOver);
    EXPECT_EQ(recording.read_offsets("/B/PEOPLE.DTA"), c.read_offsets);
    EXPECT_EQ(recording.bytes_read("/B/PEOPLE.DTA"), c.bytes_read);
    EXPECT_EQ(run.program->copy.selection.lower_bound, "B    ");
    EXPECT_EQ(run.program->copy.selection.upper_bound, "C    ");
    std::string expected;
    for (size_t place : c.copied) expected += record_bytes(header, c.data[place]);
    const std::string marker = database::data_end_marker(12);
    EXPECT_EQ(fixture_.read_file('A', "NEW.DTA"), expected + marker + marker);
  }
}

// A deleted record is never copied; one above the upper bound still ends the copy.
TEST_F(SplitDialogueTest, DeletedRecordsAreSkippedInTheRangeAndStopAboveIt) {
  const database::FieldList header = database::make_field_list({"NAME", "CITY"}, {5, 3});
  const std::vector<std::vector<std::string>> records = {
      {"X", "AAA"}, {"/////", "BBB"}, {"Y", "CCC"}, {"/////", "DDD"}, {"V", "BBB"}};
  write_database("MAIL", header, records);
  TorvalkRun run =
      start({"MAIL", 1}, keys({"x"}) + lines({"NEW", "CITY", "AAA", "CCC"}) + keys({"x"}));
  ASSERT_EQ(run.outcome.kind, StopKind::kHandedOver);
  const std::string marker = database::data_end_marker(9);
  EXPECT_EQ(fixture_.read_file('A', "NEW.DTA"),
            record_bytes(header, records[0]) + record_bytes(header, records[2]) + marker + marker);
}

TEST_F(SplitDialogueTest, AnEmptySourceStillAsksForTheRange) {
  write_database("MAIL", people_header(), {});
  TorvalkRun run = start({"MAIL", 1}, keys({"x"}) + lines({"NEW", "CITY", "A", "Z"}) + keys({"x"}));
  ASSERT_EQ(run.outcome.kind, StopKind::kHandedOver);
  EXPECT_EQ(run.program->copy.selection.split_field, 2);
  const std::string marker = database::data_end_marker(41);
  EXPECT_EQ(fixture_.read_file('A', "NEW.DTA"), marker + marker);
  EXPECT_TRUE(fixture_.file_exists('A', "NEW.HDR"));
}

}  // namespace
}  // namespace testing_support
