// The record form: labels in two halves, the title line, value areas, and the copy keys that put
// the previous record on it.

#include <gtest/gtest.h>

#include "console/keys.h"
#include "tests/entry/entry_fixture.h"
#include "tests/support/scripted_terminal.h"

namespace testing_support {
namespace {

using console::keys;

// The 25 rows a screen should hold: the given texts at their places, blanks elsewhere.
struct Placed {
  int row;
  int column;
  std::string text;
};
void expect_screen(const console::Screen& screen, const std::vector<Placed>& texts) {
  std::vector<std::string> expected(26, std::string(80, ' '));
  for (const Placed& t : texts) expected[t.row].replace(t.column - 1, t.text.size(), t.text);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(row_of(screen, row), expected[row]) << "row " << row << "\n" << screen_dump(screen);
  }
}

// A header of `count` fields named F1, F2, ... of width 3.
database::FieldList numbered_fields(int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back('F' + std::to_string(i));
  return database::make_field_list(names, std::vector<int>(size_t(count), 3));
}

class FormTest : public EntryTest {};

TEST_F(FormTest, NewFormStandsCellForCell) {
  write_mail();
  VespranoRun run = start({"MAIL", 1}, keys({"F1"}));
  expect_screen(
      run.screen(),
      {{1, 25, "VESPRANO ADDING RECORD # 4 "}, {3, 1, "NAME"}, {4, 1, "CITY"}, {5, 1, "ZIP#"}});
  EXPECT_EQ(run.screen().cursor_row, 3);
  EXPECT_EQ(run.screen().cursor_column, 14);
  EXPECT_TRUE(run.screen().cursor_visible);
}

TEST_F(FormTest, FieldsFillTheLeftHalfThenTheRight) {
  struct Case {
    int fields;
    int last_row;     // where End puts the cursor: the last field's value area
    int last_column;  // its first column
  };
  for (const Case& c : {Case{1, 3, 14}, Case{21, 23, 14}, Case{22, 3, 54}, Case{42, 23, 54}}) {
    SCOPED_TRACE(std::to_string(c.fields) + " fields");
    const database::FieldList header = numbered_fields(c.fields);
    write_database("WIDE", header, {std::vector<std::string>(size_t(c.fields), "abc")});
    VespranoRun run = start({"WIDE", 1}, keys({"F1", "End"}));
    std::vector<Placed> texts = {{1, 25, "VESPRANO ADDING RECORD # 2 "}};
    for (int k = 1; k <= c.fields; ++k) {
      texts.push_back({3 + (k - 1) % 21, k <= 21 ? 1 : 41, 'F' + std::to_string(k)});
    }
    expect_screen(run.screen(), texts);
    EXPECT_EQ(run.screen().cursor_row, c.last_row);
    EXPECT_EQ(run.screen().cursor_column, c.last_column);
  }
}

TEST_F(FormTest, LongNamesAreCutTo13AndNumericMarksShown) {
  const database::FieldList header =
      database::make_field_list({"CUSTOMER NAME AND TITLE", "AMOUNT#"}, {10, 6});
  write_database("LONG", header, {{"X", "1"}});
  VespranoRun run = start({"LONG", 1}, keys({"F1"}));
  EXPECT_EQ(trimmed_row(run.screen(), 3), "CUSTOMER NAME");
  EXPECT_EQ(trimmed_row(run.screen(), 4), "AMOUNT#");
}

TEST_F(FormTest, TitleLineNamesTheStatusAndPosition) {
  std::vector<std::vector<std::string>> records;
  for (int i = 1; i <= 12; ++i) records.push_back({'P' + std::to_string(i), "TOWN", "1"});
  write_database("MANY", people_header(), records);
  struct Case {
    std::vector<console::Key> script;
    std::string title;
  };
  const std::vector<Case> cases = {
      {keys({"F1"}), "VESPRANO ADDING RECORD # 13"},
      {keys({"F4", "#", "12", "Enter"}), "VESPRANO DISPLAYING RECORD # 12"},
      {keys({"F2", "#", "7", "Enter"}), "VESPRANO MODIFYING RECORD # 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    VespranoRun run = start({"MANY", 1}, c.script);
    // The printed number has its trailing blank.
    EXPECT_EQ(row_of(run.screen(), 1).substr(24, c.title.size() + 1), c.title + " ");
  }
}

TEST_F(FormTest, CopyKeysShowThePreviousRecordBlanksIncluded) {
  // The last record's city is all blanks: copying it blanks what was typed there.
  write_database("MAIL", people_header(), {{"SMITH", "LONDON", "12345"}, {"BROWN", "", "00100"}});
  struct Case {
    const char* what;
    std::vector<console::Key> script;
    std::vector<std::string> rows;  // rows 3 to 5
    int cursor_row;
  };
  const std::vector<Case> cases = {
      {"F1 on field 2 over typed text",
       keys({"F1", "Enter", "PARIS", "Left", "F1"}),
       {"NAME", "CITY", "ZIP#"},
       4},
      {"F1 on field 3",
       keys({"F1", "Down", "Down", "F1"}),
       {"NAME", "CITY", "ZIP#         00100"},
       5},
      {"F2 from field 3",
       keys({"F1", "Down", "Down", "F2"}),
       {"NAME         BROWN", "CITY", "ZIP#         00100"},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VespranoRun run = start({"MAIL", 1}, c.script);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(trimmed_row(run.screen(), 3 + i), c.rows[size_t(i)]);
    // Back on the first column of the field edited next.
    EXPECT_EQ(run.screen().cursor_row, c.cursor_row);
    EXPECT_EQ(run.screen().cursor_column, 14);
  }
}

}  // namespace
}  // namespace testing_support
