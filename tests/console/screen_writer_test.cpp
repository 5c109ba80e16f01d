// SPDX-License-Identifier: MIT
// The screen model: cursor placement, the character writer, scrolling, reading cells back.

#include <gtest/gtest.h>

#include "console/console.h"
#include "errors/failure.h"
#include "tests/console/console_fixture.h"

namespace console_tests {
namespace {

using console::character_at;
using console::move_cursor;
using console::write_char;
using console::write_text;

// The fields are first given values that differ from the start state, so the checks cannot pass on
// what a new fixture already holds.
TEST_F(ConsoleTest, StartStateIsBlankWithHiddenCursorAtTopLeft) {
  // Leave a used console behind, then start again on it.
  write_text(con, "leftover");
  con.screen.cursor_visible = true;
  con.screen.labels_on = true;
  console::set_soft_key(con, 1, "LIST");
  con.pending = "XY";
  con.insert_mode = true;

  console::start_console(con, terminal);

  for (int r = 1; r <= console::kRows; ++r) EXPECT_EQ(row(r), "") << "row " << r;
  expect_cursor(1, 1);
  EXPECT_FALSE(con.screen.cursor_visible);
  EXPECT_FALSE(con.screen.labels_on);
  EXPECT_EQ(con.screen.cursor_shape, console::CursorShape::kUnderline);
  EXPECT_EQ(con.soft_keys[0], "");
  EXPECT_EQ(con.pending, "");
  EXPECT_FALSE(con.insert_mode);
  // The console keeps the address of the terminal it is started with, so that terminal has to
  // outlive the console's use of it.
  EXPECT_EQ(con.terminal, &terminal);
}

// Row 25 belongs to the program while the labels are off. With labels on the same row is refused,
// which the bad position cases cover.
TEST_F(ConsoleTest, MoveCursorAcceptsTheWholeScreenWhileLabelsAreOff) {
  move_cursor(con, 25, 80);
  expect_cursor(25, 80);
  move_cursor(con, 1, 1);
  expect_cursor(1, 1);
}

struct BadPosition {
  int row;
  int column;
  bool labels_on;
};

class BadPositionTest : public ConsoleTest, public ::testing::WithParamInterface<BadPosition> {};

// Both calls must refuse the same positions. If a call returns normally, ADD_FAILURE records it
// and the test goes on, so one run reports on both calls.
TEST_P(BadPositionTest, MoveCursorAndCharacterAtRaiseError5AndLeaveTheCursor) {
  const BadPosition& p = GetParam();
  con.screen.labels_on = p.labels_on;
  // A known valid position is set first, so a refused move that had already changed the row or
  // column would show up afterwards.
  move_cursor(con, 7, 9);
  try {
    move_cursor(con, p.row, p.column);
    ADD_FAILURE() << "move cursor accepted " << p.row << "," << p.column;
  } catch (const errors::Failure& failure) {
    EXPECT_EQ(failure.error_number, 5);
  }
  expect_cursor(7, 9);
  try {
    character_at(con, p.row, p.column);
    ADD_FAILURE() << "character at accepted " << p.row << "," << p.column;
  } catch (const errors::Failure& failure) {
    EXPECT_EQ(failure.error_number, 5);
  }
  expect_cursor(7, 9);
}

// The cases include the first value past each edge: rows 0 and 26, columns 0 and 81. Row 25
// appears with labels on, since it is valid otherwise.
INSTANTIATE_TEST_SUITE_P(OutOfRange, BadPositionTest,
                         ::testing::Values(BadPosition{26, 1, false}, BadPosition{1, 81, false},
                                           BadPosition{0, 1, false}, BadPosition{1, 0, false},
                                           BadPosition{-1, -1, false}, BadPosition{25, 1, true}),
                         [](const auto& test) {
                           const BadPosition& p = test.param;
                           return "Row" + number_name(p.row) + "Column" + number_name(p.column) +
                                  (p.labels_on ? "LabelsOn" : "");
                         });

// Reading goes by the given position and not by the cursor, and a cell that was not written reads
// as a blank.
TEST_F(ConsoleTest, CharacterAtReadsRow25AndLeavesTheCursor) {
  move_cursor(con, 25, 3);
  write_text(con, "Hi");
  move_cursor(con, 4, 10);
  EXPECT_EQ(character_at(con, 25, 3), 'H');
  EXPECT_EQ(character_at(con, 25, 4), 'i');
  EXPECT_EQ(character_at(con, 25, 5), ' ');
  expect_cursor(4, 10);
}

// Codes above 127 must come back as positive values, 255 and not -1. Code 1 has no action in the
// character writer, so it is stored like a letter.
TEST_F(ConsoleTest, CharacterAtGivesEveryCodeWritten) {
  move_cursor(con, 3, 1);
  write_char(con, 255);
  write_char(con, 1);
  write_char(con, 176);
  EXPECT_EQ(character_at(con, 3, 1), 255);
  EXPECT_EQ(character_at(con, 3, 2), 1);
  EXPECT_EQ(character_at(con, 3, 3), 176);
  EXPECT_EQ(con.screen.at(3, 1).attribute, console::kNormalAttribute);
  EXPECT_EQ(con.screen.row_text(3).size(), 80u);
  // The blank after \xb0 is the fourth cell, and it also ends the hex escape.
  EXPECT_EQ(con.screen.row_text(3).substr(0, 4), "\xff\x01\xb0 ");
}

// Putting glyphs lets no code act: every control code lands in its cell, nothing beeps, and the
// cursor wraps and scrolls as for written characters.
TEST_F(ConsoleTest, PutGlyphsStoresControlCodesInTheirCells) {
  mark_rows();
  std::string controls;
  // Code 0 is left out, and the 31 codes from 1 to 31 include those that beep, tab, clear or move
  // the cursor when written with write_char.
  for (int code = 1; code <= 31; ++code) controls.push_back(char(code));
  move_cursor(con, 24, 60);
  console::put_glyphs(con, controls);
  EXPECT_EQ(row(1), "ROW2");
  // Columns 60 to 80 take the first 21 codes, after 5 marker characters and 54 blanks. Filling
  // column 80 scrolls that row up to 23, and the other 10 codes go to the new row 24, so the
  // cursor ends in column 11.
  EXPECT_EQ(row(23), "ROW24" + std::string(54, ' ') + controls.substr(0, 21));
  EXPECT_EQ(row(24), controls.substr(21));
  EXPECT_EQ(row(25), "ROW25");
  expect_cursor(24, 11);
  // Code 7 is among the stored codes, so a tone here would mean it had acted instead of landing in
  // its cell.
  EXPECT_TRUE(terminal.tones.empty());
}

TEST_F(ConsoleTest, ShowAndHideCursorKeepThePosition) {
  move_cursor(con, 5, 6);
  console::show_cursor(con);
  EXPECT_TRUE(con.screen.cursor_visible);
  expect_cursor(5, 6);
  console::hide_cursor(con);
  EXPECT_FALSE(con.screen.cursor_visible);
  expect_cursor(5, 6);
}

// The tone goes to the terminal and the screen stays as it was, so a bell inside a text does not
// shift what follows it.
TEST_F(ConsoleTest, BellSoundsTheBeepAndWritesNothing) {
  move_cursor(con, 2, 5);
  write_char(con, 7);
  expect_cursor(2, 5);
  EXPECT_EQ(row(2), "");
  ASSERT_EQ(terminal.tones.size(), 1u);
  EXPECT_EQ(terminal.tones[0].hertz, 800);
  EXPECT_EQ(terminal.tones[0].milliseconds, 220);
}

struct CursorMove {
  const char* name;
  uint8_t code;
  int from_row, from_column;
  int to_row, to_column;
};

class CursorMoveTest : public ConsoleTest, public ::testing::WithParamInterface<CursorMove> {};

// The screen is blank at the start, so a row that is no longer blank means the code was stored as
// a glyph as well as moving the cursor.
TEST_P(CursorMoveTest, ControlCodeMovesTheCursorWithoutWriting) {
  const CursorMove& m = GetParam();
  move_cursor(con, m.from_row, m.from_column);
  write_char(con, m.code);
  expect_cursor(m.to_row, m.to_column);
  for (int r = 1; r <= console::kRows; ++r) EXPECT_EQ(row(r), "") << "row " << r;
}

// Codes 13 and 10 each do a full line end, to column 1 of the next row, so a text that holds both
// moves down two rows. Moving left from column 1 goes to column 80 of the row above, and at the
// top left there is nowhere to go, so the cursor stays.
INSTANTIATE_TEST_SUITE_P(Codes, CursorMoveTest,
                         ::testing::Values(CursorMove{"CarriageReturn", 13, 5, 40, 6, 1},
                                           CursorMove{"LineFeed", 10, 5, 40, 6, 1},
                                           CursorMove{"LineEndOnRow23", 13, 23, 2, 24, 1},
                                           CursorMove{"Right", 28, 5, 40, 5, 41},
                                           CursorMove{"RightWraps", 28, 5, 80, 6, 1},
                                           CursorMove{"Left", 29, 5, 40, 5, 39},
                                           CursorMove{"LeftFromColumn1", 29, 5, 1, 4, 80},
                                           CursorMove{"LeftFromRow25", 29, 25, 1, 24, 80},
                                           CursorMove{"LeftAtTopLeftStays", 29, 1, 1, 1, 1}),
                         CaseName());

struct TabCase {
  int from_column;
  int to_row;  // from row 3
  int to_column;
};

class PrintedTabTest : public ConsoleTest, public ::testing::WithParamInterface<TabCase> {};

// Stops lie 8 columns apart at 1, 9, 17 and so on up to 73. From column 72 one blank reaches 73.
// From 74 the next stop would be 81, past the row, so the blanks run to column 80 and the cursor
// wraps to row 4.
TEST_P(PrintedTabTest, TabWritesBlanksToTheNextStop) {
  const TabCase& t = GetParam();
  move_cursor(con, 3, t.from_column);
  write_char(con, 9);
  expect_cursor(t.to_row, t.to_column);
  // The blanks overwrite what was under them.
  EXPECT_EQ(row(3), "");
}

INSTANTIATE_TEST_SUITE_P(Stops, PrintedTabTest,
                         ::testing::Values(TabCase{1, 3, 9}, TabCase{2, 3, 9}, TabCase{8, 3, 9},
                                           TabCase{9, 3, 17}, TabCase{72, 3, 73}, TabCase{74, 4, 1},
                                           TabCase{80, 4, 1}),
                         [](const auto& test) {
                           return "FromColumn" + number_name(test.param.from_column);
                         });

// The stop cases run on a blank row, where a tab that merely moved the cursor would look the same.
// The letters here tell the two apart.
TEST_F(ConsoleTest, TabOverwritesTheCellsItPasses) {
  move_cursor(con, 3, 1);
  write_text(con, "ABCDEFGHIJ");
  move_cursor(con, 3, 2);
  write_char(con, 9);
  EXPECT_EQ(row(3), "A       IJ");  // columns 2-8 blanked, cursor at 9
}

TEST_F(ConsoleTest, FormFeedClearsTheScreen) {
  mark_rows();
  move_cursor(con, 10, 10);
  write_char(con, 12);
  for (int r = 1; r <= console::kRows; ++r) EXPECT_EQ(row(r), "") << "row " << r;
  expect_cursor(1, 1);
}

// Clearing starts from the last cell of row 25 to show that this row, which scrolling leaves
// alone, is cleared too.
TEST_F(ConsoleTest, ClearScreenBlanksAll25RowsAndHomesTheCursor) {
  mark_rows();
  move_cursor(con, 25, 80);
  console::clear_screen(con);
  for (int r = 1; r <= console::kRows; ++r) EXPECT_EQ(row(r), "") << "row " << r;
  expect_cursor(1, 1);
}

// With labels on, row 25 must be drawn again after the clear, or the labels would vanish while the
// flag still said they were shown.
TEST_F(ConsoleTest, ClearScreenWithLabelsOnShowsThemAgainOnRow25) {
  console::set_soft_key(con, 1, "RUN");
  con.screen.labels_on = true;
  // The markers also overwrite row 25, so finding a label there afterwards proves it was drawn by
  // the clear and not left from before.
  mark_rows();
  console::clear_screen(con);
  for (int r = 1; r < console::kRows; ++r) EXPECT_EQ(row(r), "") << "row " << r;
  // A label is the key number followed directly by the key's text.
  EXPECT_EQ(row(25).substr(0, 4), "1RUN");
  EXPECT_EQ(row(25).find("ROW"), std::string::npos);
}

TEST_F(ConsoleTest, WritingPastColumn80WrapsWithoutScrollingAboveRow24) {
  move_cursor(con, 10, 79);
  write_text(con, "ABC");
  EXPECT_EQ(character_at(con, 10, 79), 'A');
  EXPECT_EQ(character_at(con, 10, 80), 'B');
  EXPECT_EQ(character_at(con, 11, 1), 'C');
  expect_cursor(11, 2);
}

// The scroll comes with the write into column 80 itself and does not wait for the next character.
// A program that fills row 24 to its end therefore loses row 1 at once.
TEST_F(ConsoleTest, WritingIntoColumn80OfRow24ScrollsAtOnceAndKeepsRow25) {
  mark_rows();
  move_cursor(con, 24, 80);
  write_char(con, 'X');
  EXPECT_EQ(row(1), "ROW2");
  EXPECT_EQ(row(22), "ROW23");
  // The 5 marker characters, 74 blanks and the X make up the full 80 columns, now one row higher.
  EXPECT_EQ(row(23), std::string("ROW24") + std::string(74, ' ') + "X");
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(row(25), "ROW25");
  expect_cursor(24, 1);
}

// There is no row below 25 to wrap to, so the cursor goes to row 24 after rows 1 to 24 have moved
// up. The X stays in row 25, which does not take part in the scroll.
TEST_F(ConsoleTest, WritingIntoColumn80OfRow25ScrollsRows1To24Only) {
  mark_rows();
  move_cursor(con, 25, 80);
  write_char(con, 'X');
  EXPECT_EQ(row(1), "ROW2");
  EXPECT_EQ(row(23), "ROW24");
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(row(25), std::string("ROW25") + std::string(74, ' ') + "X");
  expect_cursor(24, 1);
}

struct LineEndRow {
  int row;
  bool scrolls;
};

class LineEndTest : public ConsoleTest, public ::testing::WithParamInterface<LineEndRow> {};

// From a row above 24 the cursor just goes down one row and the text stays in place. From 24 or 25
// rows 1 to 24 move up and the cursor ends at row 24, so a line end never leads into row 25.
TEST_P(LineEndTest, LineEndScrollsOnlyFromRows24And25) {
  mark_rows();
  move_cursor(con, GetParam().row, 30);
  console::write_line_end(con);
  if (GetParam().scrolls) {
    EXPECT_EQ(row(1), "ROW2");
    EXPECT_EQ(row(23), "ROW24");
    EXPECT_EQ(row(24), "");
    expect_cursor(24, 1);
  } else {
    EXPECT_EQ(row(1), "ROW1");
    EXPECT_EQ(row(24), "ROW24");
    expect_cursor(GetParam().row + 1, 1);
  }
  EXPECT_EQ(row(25), "ROW25");
}

// Row 23 is the last row from which a line end still finds a free row below, so 23 and 24 stand on
// either side of the change.
INSTANTIATE_TEST_SUITE_P(Rows, LineEndTest,
                         ::testing::Values(LineEndRow{1, false}, LineEndRow{23, false},
                                           LineEndRow{24, true}, LineEndRow{25, true}),
                         [](const auto& test) { return "Row" + number_name(test.param.row); });

TEST_F(ConsoleTest, LabelsOffBlanksRow25AndOpensIt) {
  con.screen.labels_on = true;
  mark_rows();
  console::labels_off(con);
  EXPECT_EQ(row(25), "");
  EXPECT_EQ(row(24), "ROW24");
  EXPECT_FALSE(con.screen.labels_on);
  // This move would raise error 5 if the labels flag were still set, so it shows that the row is
  // open to the program again.
  move_cursor(con, 25, 1);
  expect_cursor(25, 1);
}

// Key numbers start at 1 and the array at 0, so key 10 is in element 9. Of the 19 letters the last
// 4 are dropped without an error, and an empty text clears the key.
TEST_F(ConsoleTest, SoftKeyKeepsTheFirst15Characters) {
  console::set_soft_key(con, 10, "ABCDEFGHIJKLMNOPQRS");
  console::set_soft_key(con, 1, "RUN");
  EXPECT_EQ(con.soft_keys[9], "ABCDEFGHIJKLMNO");
  EXPECT_EQ(con.soft_keys[0], "RUN");
  console::set_soft_key(con, 1, "");
  EXPECT_EQ(con.soft_keys[0], "");
}

TEST_F(ConsoleTest, SoftKeyNumberOutside1To10IsError5) {
  for (int number : {0, 11, -1}) {
    try {
      console::set_soft_key(con, number, "X");
      ADD_FAILURE() << "soft key " << number << " accepted";
    } catch (const errors::Failure& failure) {
      EXPECT_EQ(failure.error_number, 5);
    }
  }
  // A refused number must not have written to a neighbouring key, so the whole array is checked
  // after the three calls.
  for (const std::string& text : con.soft_keys) EXPECT_EQ(text, "");
}

// The cursor starts on row 24, so the line end has to scroll. The screen reaches the terminal
// once, and it must already carry the moved rows and the visible cursor, so showing comes after
// the other changes.
TEST_F(ConsoleTest, ResetWritesALineEndRestoresTheCursorAndShowsTheScreen) {
  mark_rows();
  move_cursor(con, 24, 5);
  con.screen.cursor_shape = console::CursorShape::kHalfBlock;
  console::reset_console(con);
  EXPECT_EQ(row(23), "ROW24");  // the line end scrolled
  EXPECT_EQ(row(25), "ROW25");  // labels were off: the program's row 25 stays
  expect_cursor(24, 1);
  EXPECT_TRUE(con.screen.cursor_visible);
  EXPECT_EQ(con.screen.cursor_shape, console::CursorShape::kUnderline);
  EXPECT_EQ(terminal.shows, 1);
  EXPECT_EQ(terminal.last_shown.cells, con.screen.cells);
  EXPECT_TRUE(terminal.last_shown.cursor_visible);
}

// Row 25 is blanked here because it belonged to the labels, unlike the reset with labels off,
// which keeps it. The line end from row 3 does not scroll, so the cursor goes to row 4.
TEST_F(ConsoleTest, ResetTurnsLabelsOff) {
  con.screen.labels_on = true;
  mark_rows();
  move_cursor(con, 3, 1);
  console::reset_console(con);
  EXPECT_FALSE(con.screen.labels_on);
  EXPECT_EQ(row(25), "");
  expect_cursor(4, 1);
}

// The order counts as well as the number of tones: the higher one comes first, which keeps this
// sound distinct from the single tone of the bell.
TEST_F(ConsoleTest, RefusalSoundIsTwoShortTones) {
  console::refusal_sound(con);
  ASSERT_EQ(terminal.tones.size(), 2u);
  EXPECT_EQ(terminal.tones[0].hertz, 1000);
  EXPECT_EQ(terminal.tones[0].milliseconds, 55);
  EXPECT_EQ(terminal.tones[1].hertz, 500);
  EXPECT_EQ(terminal.tones[1].milliseconds, 55);
}

}  // namespace
}  // namespace console_tests
