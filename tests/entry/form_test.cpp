// SPDX-License-Identifier: MIT
// The record form: labels in two halves, the title line, value areas, and the copy keys that put
// the previous record on it.

#include <gtest/gtest.h>

#include "console/keys.h"
#include "tests/entry/entry_fixture.h"
#include "tests/support/scripted_terminal.h"

namespace testing_support {
namespace {

using testing_support::keys;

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
  // Label rows 3 to 6: a long name cut, a numeric name that fits, a long numeric name cut with
  // its "#" kept last (it tells why letters are refused), one of exactly 13 characters.
  const database::FieldList header = database::make_field_list(
      {"CUSTOMER NAME AND TITLE", "AMOUNT#", "AMOUNT IN EUROS#", "TWELVE CHARS#"}, {10, 6, 8, 4});
  write_database("LONG", header, {{"X", "1", "2", "3"}});
  VespranoRun run = start({"LONG", 1}, keys({"F1"}));
  const std::vector<std::string> labels = {"CUSTOMER NAME", "AMOUNT#", "AMOUNT IN EU#",
                                           "TWELVE CHARS#"};
  for (size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(trimmed_row(run.screen(), 3 + int(i)), labels[i]);
  }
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

// Values stored by other programs may hold control bytes. Each stands in a cell of its own as its
// PC glyph (none moves the cursor, clears the screen or beeps), and a field the user does not
// touch goes back to the file byte for byte; the editor's moves carry such bytes unchanged too.
TEST_F(FormTest, ControlBytesInStoredValuesStandInTheirCellsAndComeBackUnchanged) {
  std::string every_control;
  for (int code = 1; code <= 31; ++code) every_control.push_back(char(code));
  const database::FieldList header = database::make_field_list({"NOTE", "CITY"}, {31, 10});
  const std::string kept = database::fit_to_width("PARIS", 10);
  struct Case {
    const char* what;
    std::string stored;  // field 1 as stored (31 bytes once fitted)
  };
  for (const Case& c : {Case{"carriage return, bell and Esc",
                             "A\x01"
                             "B\x07"
                             "C\rD\x1b"
                             "E"},
                        Case{"every code from 1 to 31", every_control}}) {
    SCOPED_TRACE(c.what);
    const std::string stored = database::fit_to_width(c.stored, 31);
    write_database("NOTES", header, {{stored, kept}});
    const std::string data_before = read_file(path_b("NOTES.DTA"));
    const std::string index_before = read_file(path_b("NOTES.INX"));

    VespranoRun shown = start({"NOTES", 1}, keys({"F4", "-"}));
    EXPECT_EQ(row_of(shown.screen(), 3),
              "NOTE" + std::string(9, ' ') + stored + std::string(80 - 13 - 31, ' '));
    EXPECT_EQ(trimmed_row(shown.screen(), 4), "CITY         PARIS");
    EXPECT_EQ(trimmed_row(shown.screen(), 1),
              std::string(24, ' ') + "VESPRANO DISPLAYING RECORD # 1");
    EXPECT_TRUE(shown.terminal->tones.empty());

    struct Edit {
      const char* what;
      std::vector<console::Key> keys;  // on field 1 of the record modified
      std::string field;               // field 1 as saved
    };
    const std::vector<Edit> edits = {
        {"untouched", {}, stored},
        {"Del at the first column", keys({"Del"}), stored.substr(1) + " "},
        {"a letter inserted in front", keys({"Ins", "X"}), "X" + stored.substr(0, 30)},
    };
    for (const Edit& e : edits) {
      SCOPED_TRACE(e.what);
      write_database("NOTES", header, {{stored, kept}});
      std::vector<console::Key> script = keys({"F2", "-"});
      script.insert(script.end(), e.keys.begin(), e.keys.end());
      const std::vector<console::Key> confirm = keys({"Esc", "Y"});
      script.insert(script.end(), confirm.begin(), confirm.end());
      start({"NOTES", 1}, script);
      std::string data = data_before;
      data.replace(0, 31, e.field);
      EXPECT_EQ(read_file(path_b("NOTES.DTA")), data);
      std::string index = index_before;
      index.replace(0, 2, e.field.substr(0, 2));
      EXPECT_EQ(read_file(path_b("NOTES.INX")), index);
    }
  }
}

}  // namespace
}  // namespace testing_support
