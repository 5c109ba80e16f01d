// SPDX-License-Identifier: MIT
// Print items and separators: the room rule, number items, blank runs and zones.

#include <gtest/gtest.h>

#include "console/console.h"
#include "tests/console/console_fixture.h"

namespace console_tests {
namespace {

using console::blanks_item;
using console::move_cursor;
using console::number_item;
using console::print;
using console::Separator;
using console::text_item;

// The start fields say where the first letter must land and the cursor fields where the cursor
// must stand after the whole text, both for a cursor placed in row 5.
struct RoomCase {
  const char* name;
  int column;
  int length;
  int first_row, first_column;  // where the text starts (from row 5)
  int cursor_row, cursor_column;
};

class RoomRuleTest : public ConsoleTest, public ::testing::WithParamInterface<RoomCase> {};

// A text stays on its row when column + length - 1 is at most 80: from column 61, 20 characters
// end at 80 and stay, while from 62 they would end at 81 and move. A text longer than a row cannot
// fit anywhere, so from column 1 it stays and wraps, and from any later column tried here it moves
// first.
TEST_P(RoomRuleTest, TextThatDoesNotFitStartsOnTheNextRow) {
  const RoomCase& c = GetParam();
  std::string text;
  // The letters differ from cell to cell so that a plain wrap cannot pass for a move: from column
  // 70 a wrap would put the twelfth letter, 'l', at row 6 column 1, not 'a'.
  for (int i = 0; i < c.length; ++i) text.push_back(static_cast<char>('a' + i % 26));
  move_cursor(con, 5, c.column);
  print(con, {text_item(text)});
  EXPECT_EQ(console::character_at(con, c.first_row, c.first_column), 'a')
      << testing_support::screen_dump(con.screen);
  expect_cursor(c.cursor_row, c.cursor_column);
  // A moved text must leave nothing behind, so the row it left has to be blank.
  if (c.first_row == 6) {
    EXPECT_EQ(row(5), "");
  }
}

// 100 characters fill one row of 80 and put 20 on the next, which leaves the cursor in column 21.
// A text that ends exactly in column 80 takes the cursor to the next row at once.
INSTANTIATE_TEST_SUITE_P(Cases, RoomRuleTest,
                         ::testing::Values(RoomCase{"Column70Moves", 70, 20, 6, 1, 6, 21},
                                           RoomCase{"Column61EndsIn80", 61, 20, 5, 61, 6, 1},
                                           RoomCase{"Column62Moves", 62, 20, 6, 1, 6, 21},
                                           RoomCase{"Column1LongTextWraps", 1, 100, 5, 1, 6, 21},
                                           RoomCase{"Column2LongTextMovesThenWraps", 2, 100, 6, 1,
                                                    7, 21}),
                         CaseName());

// Ten characters from column 71 fit by the room rule, so the text is not moved. The scroll comes
// from the wrap after column 80 and carries the finished text up to row 23.
TEST_F(ConsoleTest, TextEndingInColumn80OfRow24ScrollsAndKeepsRow25) {
  mark_rows();
  move_cursor(con, 24, 71);
  print(con, {text_item("0123456789")});
  EXPECT_EQ(row(22), "ROW23");
  EXPECT_EQ(row(23), "ROW24" + std::string(65, ' ') + "0123456789");
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(row(25), "ROW25");
  expect_cursor(24, 1);
}

// The expected cells include the place for the sign and the trailing blank, so their count is also
// the distance the cursor moves.
struct NumberCase {
  float value;
  const char* cells;  // what the item writes from column 1
};

class NumberItemTest : public ConsoleTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberItemTest, NumberIsItsTextAndOneBlank) {
  const NumberCase& c = GetParam();
  move_cursor(con, 3, 1);
  // The mark sits in the cell where the trailing blank belongs, column 3 for " 7 ". It shows that
  // the blank is really written and not just skipped. Setting the cell directly leaves the cursor
  // in column 1.
  con.screen.at(3, 1 + static_cast<int>(std::string(c.cells).size()) - 1).code = '#';
  print(con, {number_item(c.value)});
  // The full row text is needed here because row() drops trailing blanks, which would hide the one
  // under test.
  EXPECT_EQ(con.screen.row_text(3).substr(0, std::string(c.cells).size()), c.cells);
  expect_cursor(3, 1 + static_cast<int>(std::string(c.cells).size()));
}

INSTANTIATE_TEST_SUITE_P(Values, NumberItemTest,
                         ::testing::Values(NumberCase{7, " 7 "}, NumberCase{-3, "-3 "},
                                           NumberCase{1e6f, " 1000000 "},
                                           NumberCase{1e7f, " 1E+07 "}, NumberCase{0.5f, " .5 "},
                                           NumberCase{0, " 0 "}),
                         [](const auto& test) { return "Shows" + number_name(test.param.cells); });

// The trailing blank counts as part of the item's length, so a one-digit number needs three cells.
TEST_F(ConsoleTest, NumberItemFollowsTheRoomRuleWithItsTrailingBlank) {
  move_cursor(con, 3, 78);
  print(con, {number_item(7)});  // " 7 " fits exactly in columns 78-80
  EXPECT_EQ(con.screen.row_text(3).substr(77), " 7 ");
  expect_cursor(4, 1);

  move_cursor(con, 5, 79);
  print(con, {number_item(7)});  // three cells, room for two: next row
  EXPECT_EQ(row(5), "");
  EXPECT_EQ(row(6), " 7");
  expect_cursor(6, 4);
}

struct BlankCase {
  int count;
  int cursor_column;  // from column 1
};

class BlankRunTest : public ConsoleTest, public ::testing::WithParamInterface<BlankCase> {};

// The count is reduced modulo 80 before writing: 85 writes 5 blanks, and 80 writes none. A
// negative count also writes none.
TEST_P(BlankRunTest, BlankRunWritesCountModulo80) {
  move_cursor(con, 2, 1);
  // Filling the row first makes written blanks visible against the letters. The 80 characters wrap
  // the cursor to row 3, so it has to be moved back.
  console::write_text(con, std::string(80, 'x'));
  move_cursor(con, 2, 1);
  print(con, {blanks_item(GetParam().count)});
  expect_cursor(2, GetParam().cursor_column);
  // With count 5 the cursor ends in column 6, so 5 blanks are followed by 81 - 6 = 75 untouched
  // letters.
  EXPECT_EQ(row(2), std::string(GetParam().cursor_column - 1, ' ') +
                        std::string(81 - GetParam().cursor_column, 'x'));
}

INSTANTIATE_TEST_SUITE_P(Counts, BlankRunTest,
                         ::testing::Values(BlankCase{5, 6}, BlankCase{0, 1}, BlankCase{80, 1},
                                           BlankCase{85, 6}, BlankCase{-3, 1}, BlankCase{79, 80}),
                         [](const auto& test) { return "Count" + number_name(test.param.count); });

struct ZoneCase {
  int column;
  int cursor_row;  // from row 4
  int cursor_column;
};

class NextZoneTest : public ConsoleTest, public ::testing::WithParamInterface<ZoneCase> {};

// Zones start 14 columns apart at 1, 15, 29, 43 and 57. The zone at 57 is the last, so from there
// on the separator acts as a line end. The empty text takes no cells and leaves the separator to
// act alone.
TEST_P(NextZoneTest, NextZoneWritesBlanksToTheZoneOrALineEnd) {
  move_cursor(con, 4, GetParam().column);
  print(con, {text_item("", Separator::kNextZone)});
  expect_cursor(GetParam().cursor_row, GetParam().cursor_column);
}

INSTANTIATE_TEST_SUITE_P(Columns, NextZoneTest,
                         ::testing::Values(ZoneCase{1, 4, 15}, ZoneCase{14, 4, 15},
                                           ZoneCase{15, 4, 29}, ZoneCase{43, 4, 57},
                                           ZoneCase{44, 4, 57}, ZoneCase{50, 4, 57},
                                           ZoneCase{56, 4, 57}, ZoneCase{57, 5, 1},
                                           ZoneCase{70, 5, 1}, ZoneCase{80, 5, 1}),
                         [](const auto& test) {
                           return "Column" + number_name(test.param.column);
                         });

TEST_F(ConsoleTest, NextZoneFromColumn50WritesSevenBlanks) {
  move_cursor(con, 4, 1);
  console::write_text(con, std::string(80, 'x'));
  move_cursor(con, 4, 50);
  print(con, {text_item("", Separator::kNextZone)});
  // Offset 48 is column 49, so the slice covers columns 49 to 57. The letters at both ends show
  // that exactly columns 50 to 56 were blanked.
  EXPECT_EQ(con.screen.row_text(4).substr(48, 9), "x       x");
}

// The number fills columns 15 to 17 as " 5 ", which puts the digit in column 16, and the next zone
// starts at 29 with B. The items after the line end follow each other with nothing between them,
// so C lands in column 4.
TEST_F(ConsoleTest, ItemsAndSeparatorsInOnePrint) {
  move_cursor(con, 2, 1);
  print(con, {text_item("A", Separator::kNextZone), number_item(5, Separator::kNextZone),
              text_item("B", Separator::kLineEnd), blanks_item(3), text_item("C")});
  EXPECT_EQ(row(2), 'A' + std::string(14, ' ') + '5' + std::string(12, ' ') + "B");
  EXPECT_EQ(row(3), "   C");
  expect_cursor(3, 5);
}

TEST_F(ConsoleTest, LineEndSeparatorOnRow24Scrolls) {
  mark_rows();
  move_cursor(con, 24, 10);
  print(con, {text_item("END", Separator::kLineEnd)});
  EXPECT_EQ(row(23), "ROW24    END");
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(row(25), "ROW25");
  expect_cursor(24, 1);
}

TEST_F(ConsoleTest, PrintWithNoItemsIsALineEnd) {
  move_cursor(con, 7, 33);
  print(con, {});
  expect_cursor(8, 1);
  EXPECT_EQ(row(7), "");
}

TEST_F(ConsoleTest, PrintLineAndPrintText) {
  // Eight characters from column 75 would end in column 82, so they start on row 8 and leave the
  // cursor in column 9, where the next call goes on.
  move_cursor(con, 7, 75);
  console::print_text(con, "ABCDEFGH");  // room rule applies
  expect_cursor(8, 9);
  console::print_line(con, "IJ");
  EXPECT_EQ(row(8), "ABCDEFGHIJ");
  expect_cursor(9, 1);
  console::print_line(con);
  expect_cursor(10, 1);
}

}  // namespace
}  // namespace console_tests
