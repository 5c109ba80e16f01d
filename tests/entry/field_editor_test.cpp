// SPDX-License-Identifier: MIT
// The field editor on a drawn form: every key of its loop, its limits, beeps and messages, and the
// value it reads back from the screen.

#include "entry/field_editor.h"

#include <gtest/gtest.h>

#include "console/keys.h"
#include "console/terminal.h"
#include "entry/form.h"
#include "tests/entry/entry_fixture.h"
#include "tests/support/scripted_terminal.h"

namespace testing_support {
namespace {

using entry::ExitReason;
using testing_support::keys;

constexpr int kBeepHertz = 800;

// Field 1 NAME of width 8 at row 3, column 14; field 2 QTY# (numeric) of width 4 at row 4.
class FieldEditorTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    const database::FieldList header = database::make_field_list({"NAME", "QTY#"}, {8, 4});
    write_database("ED", header, {{"PREV", "12"}});
    open_program(v_, terminal_, "ED");
    v_.status_word = "ADDING";
    entry::draw_form(v_);
  }

  // Shows `shown` in field k, puts the cursor on its first column and edits it with `script`,
  // which must end the field.
  entry::FieldEdit edit(int k, std::vector<console::Key> script, const std::string& shown = "") {
    prepare(k, std::move(script), shown);
    return entry::edit_field(v_, k);
  }

  // The same, for a script that leaves the editor waiting for the next key: the screen then
  // shows where editing stands.
  void edit_until_keys_run_out(int k, std::vector<console::Key> script,
                               const std::string& shown = "") {
    prepare(k, std::move(script), shown);
    try {
      entry::edit_field(v_, k);
      ADD_FAILURE() << "the field ended before the keys ran out";
    } catch (const testing_support::KeysRanOut&) {
    }
  }

  void prepare(int k, std::vector<console::Key> script, const std::string& shown) {
    v_.entry_values[size_t(k - 1)] = shown;
    entry::show_field(v_, k);
    console::move_cursor(v_.rt.console, entry::field_row(k), entry::value_column(k));
    terminal_.add(std::move(script));
    beeps_before_ = beeps();
  }

  int beeps() const {
    int count = 0;
    for (const auto& tone : terminal_.tones) count += tone.hertz == kBeepHertz;
    return count;
  }
  int new_beeps() const { return beeps() - beeps_before_; }
  const console::Screen& screen() const { return v_.rt.console.screen; }
  // The value area of field 1 and the column after it.
  std::string field_one_cells() const { return row_of(screen(), 3).substr(13, 9); }
  std::string message_area() const { return row_of(screen(), 1).substr(4, 18); }
  std::string insert_indicator() const { return row_of(screen(), 1).substr(59, 9); }

  ScriptedTerminal terminal_;
  entry::Vesprano v_;
  int beeps_before_ = 0;
};

TEST_F(FieldEditorTest, EachExitKeyEndsWithItsReasonAndTheValueOnScreen) {
  struct Case {
    const char* key;
    ExitReason reason;
  };
  const std::vector<Case> cases = {
      {"Enter", ExitReason::kNext},    {"Down", ExitReason::kNextDown},
      {"Up", ExitReason::kPrevious},   {"F1", ExitReason::kCopyField},
      {"F2", ExitReason::kCopyRecord}, {"Esc", ExitReason::kFinish},
      {"Home", ExitReason::kFirst},    {"End", ExitReason::kLast},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Extended keys the editor does not know are ignored on the way.
    const entry::FieldEdit result = edit(1, keys({"AB", "F5", "PageUp", "Alt-F1", c.key}), "OLD");
    EXPECT_EQ(result.reason, c.reason);
    EXPECT_EQ(result.value, "ABD     ");
    EXPECT_FALSE(screen().cursor_visible);
    EXPECT_EQ(new_beeps(), 0);
  }
}

TEST_F(FieldEditorTest, UntouchedFieldReturnsItsWholeWidth) {
  EXPECT_EQ(edit(1, keys({"Enter"})).value, "        ");
  EXPECT_EQ(edit(1, keys({"Enter"}), "SHOWN").value, "SHOWN   ");
}

TEST_F(FieldEditorTest, CursorMovesStopAtBothEndsWithABeep) {
  struct Case {
    const char* what;
    std::vector<console::Key> script;
    int column;  // where the cursor stands afterwards
    int beeps;
    std::string cells;  // the value area and the column after it
  };
  const std::vector<Case> cases = {
      {"Right reaches the column after the area",
       keys({"Right", "Right", "Right", "Right", "Right", "Right", "Right", "Right"}), 22, 0,
       "12345678 "},
      {"and no further", keys({"ABCDEFGH", "Right"}), 22, 1, "ABCDEFGH "},
      {"Left stops at the first column", keys({"A", "Left", "Left"}), 14, 1, "A2345678 "},
      {"Backspace is Left and never erases", keys({"ABC", "Backspace", "Backspace"}), 15, 0,
       "ABC45678 "},
      {"Backspace at the first column beeps", keys({"Backspace"}), 14, 1, "12345678 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    edit_until_keys_run_out(1, c.script, "12345678");
    EXPECT_EQ(screen().cursor_row, 3);
    EXPECT_EQ(screen().cursor_column, c.column);
    EXPECT_EQ(new_beeps(), c.beeps);
    EXPECT_EQ(field_one_cells(), c.cells);
  }
}

TEST_F(FieldEditorTest, FullAreaRefusesTheNextCharacterWithTooLong) {
  edit_until_keys_run_out(1, keys({"ABCDEFGH", "I"}), "12345678");
  EXPECT_EQ(field_one_cells(), "ABCDEFGH ");
  EXPECT_EQ(message_area(), "TOO LONG          ");
  EXPECT_EQ(screen().cursor_column, 22);
  EXPECT_EQ(new_beeps(), 1);
}

TEST_F(FieldEditorTest, InsertAndDeleteMoveTheRestOfTheValue) {
  struct Case {
    const char* what;
    std::vector<console::Key> script;
    std::string cells;  // the value area and the column after it
    int column;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"insert at the start", keys({"Ins", "x"}), "xABCDEFG ", 15, ""},
      {"insert in the middle loses the last", keys({"Right", "Right", "Ins", "xy"}), "ABxyCDEF ",
       18, ""},
      {"insert on the last column",
       keys({"Right", "Right", "Right", "Right", "Right", "Right", "Right", "Ins", "x"}),
       "ABCDEFGx ", 22, ""},
      {"insert after the area is too long",
       keys({"Right", "Right", "Right", "Right", "Right", "Right", "Right", "Right", "Ins", "x"}),
       "ABCDEFGH ", 22, "TOO LONG"},
      {"delete at the start", keys({"Del"}), "BCDEFGH  ", 14, ""},
      {"delete in the middle", keys({"Right", "Right", "Del", "Del"}), "ABEFGH   ", 16, ""},
      {"delete on the last column blanks it",
       keys({"Right", "Right", "Right", "Right", "Right", "Right", "Right", "Del"}), "ABCDEFG  ",
       21, ""},
      {"delete after the area changes nothing",
       keys({"Right", "Right", "Right", "Right", "Right", "Right", "Right", "Right", "Del"}),
       "ABCDEFGH ", 22, ""},
      {"Ins twice is overwrite again", keys({"Ins", "Ins", "x"}), "xBCDEFGH ", 15, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    edit_until_keys_run_out(1, c.script, "ABCDEFGH");
    EXPECT_EQ(field_one_cells(), c.cells);
    EXPECT_EQ(screen().cursor_row, 3);
    EXPECT_EQ(screen().cursor_column, c.column);
    EXPECT_EQ(message_area(), database::fit_to_width(c.message, 18));
    // A new form for the next case: the message area and indicator blank again.
    entry::draw_form(v_);
  }
}

TEST_F(FieldEditorTest, InsIndicatorGoesOnAndOff) {
  terminal_.keep_screens = true;
  edit_until_keys_run_out(1, keys({"Ins", "Ins"}));
  // Waits: before the first Ins, after it, after the second.
  ASSERT_EQ(terminal_.screens_at_wait.size(), 3u);
  EXPECT_EQ(row_of(terminal_.screens_at_wait[1], 1).substr(59, 9), "INSERT ON");
  EXPECT_EQ(insert_indicator(), "         ");
  EXPECT_EQ(screen().cursor_row, 3);  // back in the field
  EXPECT_EQ(screen().cursor_column, 14);
}

TEST_F(FieldEditorTest, EnteringAFieldClearsAnIndicatorLeftOn) {
  // Field 1 is left in insert mode; field 2 starts in overwrite mode, and says so.
  EXPECT_EQ(edit(1, keys({"Ins", "Enter"}), "AB").reason, ExitReason::kNext);
  EXPECT_EQ(insert_indicator(), "INSERT ON");
  const entry::FieldEdit result = edit(2, keys({"9", "Enter"}), "1234");
  EXPECT_EQ(insert_indicator(), "         ");
  EXPECT_EQ(result.value, "9234");
}

TEST_F(FieldEditorTest, NumericFieldTakesOnlyDigitsSignsPointAndBlank) {
  EXPECT_EQ(edit(2, keys({"-1.+", "Enter"}), "    ").value, "-1.+");
  EXPECT_EQ(edit(2, keys({"9 ", "Enter"}), "    ").value, "9   ");
  edit_until_keys_run_out(2, keys({"1", "x"}), "0000");
  EXPECT_EQ(message_area(), "MUST BE NUMERIC   ");
  EXPECT_EQ(row_of(screen(), 4).substr(13, 4), "1000");
  EXPECT_EQ(screen().cursor_row, 4);
  EXPECT_EQ(screen().cursor_column, 15);
  EXPECT_EQ(new_beeps(), 1);
  // Text fields take letters.
  EXPECT_EQ(edit(1, keys({"x", "Enter"})).value, "x       ");
}

TEST_F(FieldEditorTest, NextKeyInAnyFieldClearsTheMessage) {
  edit_until_keys_run_out(2, keys({"x"}));
  ASSERT_EQ(message_area(), "MUST BE NUMERIC   ");
  // Even Enter, which ends the field, clears it first.
  terminal_.add(keys({"Enter"}));
  EXPECT_EQ(entry::edit_field(v_, 2).reason, ExitReason::kNext);
  EXPECT_EQ(message_area(), std::string(18, ' '));
  // A message left standing when a field ended goes with the first key of the next field.
  entry::show_message(v_, "TOO LONG");
  const entry::FieldEdit result = edit(1, keys({"Enter"}), "KEEP");
  EXPECT_EQ(message_area(), std::string(18, ' '));
  EXPECT_EQ(result.value, "KEEP    ");
}

TEST_F(FieldEditorTest, ControlCharactersAreRefusedAndChangeNothing) {
  // Tab, Ctrl-A, Ctrl-L (clear screen when printed), Ctrl-J (line feed), Ctrl-C.
  edit_until_keys_run_out(1, keys({"A", "Tab", "Ctrl-A", "Ctrl-L", "Ctrl-J", "Ctrl-C"}), "WXYZ");
  EXPECT_EQ(field_one_cells(), "AXYZ     ");
  EXPECT_EQ(screen().cursor_row, 3);
  EXPECT_EQ(screen().cursor_column, 15);
  EXPECT_EQ(trimmed_row(screen(), 3), "NAME         AXYZ");
  EXPECT_EQ(message_area(), std::string(18, ' '));
  EXPECT_EQ(new_beeps(), 5);
}

TEST_F(FieldEditorTest, QuitQuestionTakesYesOrNoAndAsksAgainOtherwise) {
  struct Case {
    const char* what;
    std::vector<console::Key> script;
    bool confirmed;
    int beeps;
  };
  const std::vector<Case> cases = {
      {"Y", keys({"F10", "Y"}), true, 0},
      {"y", keys({"F10", "y"}), true, 0},
      {"N", keys({"F10", "N"}), false, 0},
      {"n after other keys", keys({"F10", "x", "Enter", "F2", "n"}), false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    terminal_.keep_screens = true;
    terminal_.screens_at_wait.clear();
    const entry::FieldEdit result = edit(1, c.script, "AB");
    EXPECT_EQ(result.reason, ExitReason::kQuit);
    EXPECT_EQ(v_.editor.quit_confirmed, c.confirmed);
    EXPECT_EQ(new_beeps(), c.beeps);
    // The question stood at row 24, column 10, and is gone again.
    const console::Screen& asked = terminal_.screens_at_wait.back();
    const std::string question = "Are you sure you want to quit? (Y/N) ";
    EXPECT_EQ(row_of(asked, 24).substr(9, question.size()), question);
    EXPECT_EQ(trimmed_row(screen(), 24), "");
    if (c.confirmed) {
      EXPECT_TRUE(screen().cursor_visible);
    }
    // Nothing typed changed the field.
    EXPECT_EQ(field_one_cells(), "AB       ");
  }
}

}  // namespace
}  // namespace testing_support
