// SPDX-License-Identifier: MIT
// The line reader: editing keys, insert mode, the buffer limit, wrapping and scrolling lines,
// and Ctrl-Break.

#include <gtest/gtest.h>

#include <cstring>

#include "console/console.h"
#include "console/keys.h"
#include "tests/console/console_fixture.h"

namespace console_tests {
namespace {

using console::char_key;
using console::CursorShape;
using console::extended_key;
using console::Key;
using testing_support::keys;
using testing_support::typed;

// The keys of several scripts one after another.
std::vector<Key> cat(std::initializer_list<std::vector<Key>> parts) {
  std::vector<Key> all;
  for (const std::vector<Key>& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The name must be one that key_named knows, since its result is dereferenced unchecked; typed
// text belongs in typed or keys.
std::vector<Key> repeat(std::string_view name, int count) {
  std::vector<Key> all;
  for (int i = 0; i < count; ++i) all.push_back(*testing_support::key_named(name));
  return all;
}

// count letters a, b, ..., z, a, ...
std::string letters(int count) {
  // The cycle of 26 does not divide the 80 columns of a row, so consecutive rows of a long line
  // differ: the second starts with "c". Text that lands on the wrong row therefore shows.
  std::string text;
  for (int i = 0; i < count; ++i) text.push_back(static_cast<char>('a' + i % 26));
  return text;
}

class LineReaderTest : public ConsoleTest {
 protected:
  // The keys join the end of the script, so any left from an earlier call are read first. With
  // stay the cursor remains where Enter was pressed; without it, it goes to column 1 of the next
  // line.
  std::string read(std::vector<Key> script, bool stay, std::string_view prompt = "") {
    terminal.add(std::move(script));
    return console::read_line(con, prompt, {.stay = stay});
  }

  // A refusal sounds as a pair of tones, 1000 Hz and then 500 Hz. No tones at all gives false, so
  // a test that expects this to be true also proves that something was refused.
  bool only_refusals() const {
    if (terminal.tones.empty() || terminal.tones.size() % 2 != 0) return false;
    for (size_t i = 0; i < terminal.tones.size(); i += 2) {
      if (terminal.tones[i].hertz != 1000 || terminal.tones[i + 1].hertz != 500) return false;
    }
    return true;
  }
};

// Two Lefts put the cursor on B. In insert mode X pushes B and C to the right instead of replacing
// B.
TEST_F(LineReaderTest, InsertBetweenTypedCharacters) {
  move_cursor(con, 3, 1);
  EXPECT_EQ(read(keys({"ABC", "Left", "Left", "Ins", "X", "Enter"}), false), "AXBC");
  EXPECT_EQ(row(3), "AXBC");
  expect_cursor(4, 1);
}

TEST_F(LineReaderTest, OverwriteReplacesTheCharacterUnderTheCursor) {
  EXPECT_EQ(read(keys({"ABC", "Left", "Left", "X", "Enter"}), true), "AXC");
  EXPECT_EQ(row(1), "AXC");
  expect_cursor(1, 3);  // where Enter was pressed
}

// The prompt is split at the right edge rather than moved whole to a new row: N, A, M take columns
// 78 to 80 and E starts row 4. The typed text follows in columns 2 and 3, which leaves the cursor
// in column 4.
TEST_F(LineReaderTest, PromptIsWrittenWithoutTheRoomRule) {
  move_cursor(con, 3, 78);
  EXPECT_EQ(read(keys({"ab", "Enter"}), true, "NAME"), "ab");
  EXPECT_EQ(con.screen.row_text(3).substr(77), "NAM");
  EXPECT_EQ(row(4), "Eab");
  expect_cursor(4, 4);
}

TEST_F(LineReaderTest, QuestionMarkFlagAddsQuestionAndBlank) {
  move_cursor(con, 3, 1);
  terminal.add(keys({"x", "Enter"}));
  EXPECT_EQ(console::read_line(con, "NAME", {.question_mark = true, .stay = true}), "x");
  EXPECT_EQ(row(3), "NAME? x");
}

// Enter takes the whole buffer, also what lies right of the cursor: from column 6 three Lefts lead
// to column 3. The second line then starts on top of the A shown there and still returns nothing,
// because the result comes from the buffer and not from the screen.
TEST_F(LineReaderTest, EnterReturnsTheWholeBufferWithBlanks) {
  EXPECT_EQ(read(keys({"  A  ", "Left", "Left", "Left", "Enter"}), true), "  A  ");
  expect_cursor(1, 3);
  EXPECT_EQ(read(keys({"Enter"}), false), "");
  expect_cursor(2, 1);
}

// The prompt and HI cover four characters of "ROW24", and its 4 stays visible without becoming
// part of the line. Enter with stay does not scroll. The second Enter moves rows 1 to 24 up by one
// and leaves row 25 in place.
TEST_F(LineReaderTest, LineReadOnRow24ScrollsAfterEnterUnlessStay) {
  mark_rows();
  move_cursor(con, 24, 1);
  EXPECT_EQ(read(keys({"HI", "Enter"}), true, "> "), "HI");
  EXPECT_EQ(row(23), "ROW23");
  EXPECT_EQ(row(24), "> HI4");
  expect_cursor(24, 5);

  EXPECT_EQ(read(keys({"Enter"}), false), "");
  EXPECT_EQ(row(22), "ROW23");
  EXPECT_EQ(row(23), "> HI4");
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(row(25), "ROW25");
  expect_cursor(24, 1);
}

TEST_F(LineReaderTest, CursorIsShownWhileWaitingAndHiddenAfter) {
  terminal.keep_screens = true;
  move_cursor(con, 6, 10);
  read(keys({"AB", "Left", "Enter"}), true);
  // One screen for each key: A, B, Left and Enter. Each is taken before its key acts, so index 2
  // shows the cursor after AB and index 3 after the Left.
  ASSERT_EQ(terminal.screens_at_wait.size(), 4u);
  for (const console::Screen& screen : terminal.screens_at_wait) {
    EXPECT_TRUE(screen.cursor_visible);
    EXPECT_EQ(screen.cursor_row, 6);
  }
  EXPECT_EQ(terminal.screens_at_wait[0].cursor_column, 10);
  EXPECT_EQ(terminal.screens_at_wait[2].cursor_column, 12);
  EXPECT_EQ(terminal.screens_at_wait[3].cursor_column, 11);
  EXPECT_FALSE(con.screen.cursor_visible);
}

// Eight keys make eight waits, and Ins is the fifth key: the shape changes between index 4 and
// index 5. Enter ends the mode for the next line as well as the cursor shape.
TEST_F(LineReaderTest, InsertModeShowsTheHalfBlockAndLastsUntilEnter) {
  terminal.keep_screens = true;
  EXPECT_EQ(read(keys({"AB", "Left", "Left", "Ins", "X", "Y", "Enter"}), true), "XYAB");
  const auto& waits = terminal.screens_at_wait;
  ASSERT_EQ(waits.size(), 8u);
  EXPECT_EQ(waits[4].cursor_shape, CursorShape::kUnderline);  // before Ins
  EXPECT_EQ(waits[5].cursor_shape, CursorShape::kHalfBlock);
  EXPECT_EQ(waits[7].cursor_shape, CursorShape::kHalfBlock);  // before Enter
  EXPECT_FALSE(con.insert_mode);
  EXPECT_EQ(con.screen.cursor_shape, CursorShape::kUnderline);
}

// The cursor is on B. Ins twice cancels out, so X replaces B rather than being inserted before it.
TEST_F(LineReaderTest, InsKeyAndCode18Toggle) {
  EXPECT_EQ(
      read(cat({keys({"AB", "Left", "Ins", "Ins", "X"}), {char_key(18)}, keys({"Y", "Enter"})}),
           true),
      "AXY");
}

// A key pressed while insert mode is on, and whether the mode is still on after it.
struct ModeKey {
  const char* name;
  Key key;
  bool keeps_insert;
};

class InsertModeKeyTest : public LineReaderTest, public ::testing::WithParamInterface<ModeKey> {};

// The cursor shape tells the mode. The six keys before Enter make index 5 the wait for the key
// under test and index 6 the wait after it.
TEST_P(InsertModeKeyTest, KeySwitchesInsertModeOffOrKeepsIt) {
  terminal.keep_screens = true;
  read(cat({keys({"ABC", "Left", "Ins"}), {GetParam().key}, keys({"Enter"})}), true);
  const auto& waits = terminal.screens_at_wait;
  ASSERT_EQ(waits.size(), 7u);
  EXPECT_EQ(waits[5].cursor_shape, CursorShape::kHalfBlock);
  EXPECT_EQ(waits[6].cursor_shape,
            GetParam().keeps_insert ? CursorShape::kHalfBlock : CursorShape::kUnderline);
}

// Keys that move the cursor, cut off the rest of the line or clear it end insert mode. Keys that
// delete one character or enter text keep it, and so do Home and F1, which the line reader
// refuses. The control codes behave like the named keys they stand beside, such as 14 like End.
INSTANTIATE_TEST_SUITE_P(
    Keys, InsertModeKeyTest,
    ::testing::Values(
        ModeKey{"End", extended_key(79), false}, ModeKey{"Code14", char_key(14), false},
        ModeKey{"CtrlEnd", extended_key(117), false}, ModeKey{"Code5", char_key(5), false},
        ModeKey{"Left", extended_key(75), false}, ModeKey{"Code29", char_key(29), false},
        ModeKey{"Right", extended_key(77), false}, ModeKey{"Code28", char_key(28), false},
        ModeKey{"Esc", char_key(27), false}, ModeKey{"Backspace", char_key(8), true},
        ModeKey{"Del", extended_key(83), true}, ModeKey{"Code127", char_key(127), true},
        ModeKey{"Tab", char_key(9), true}, ModeKey{"Letter", char_key('q'), true},
        ModeKey{"Home", extended_key(71), true}, ModeKey{"F1", extended_key(59), true}),
    CaseName());

// The mode is kept in the console, not in the call, so it survives when the exception leaves the
// first line without Enter. The recorded screens are cleared to make index 0 the first wait of the
// second line, and its Enter then ends the mode.
TEST_F(LineReaderTest, InsertModeLeftOnIsKeptForTheNextLine) {
  terminal.keep_screens = true;
  try {
    read(keys({"AB", "Ins"}), false);
    ADD_FAILURE() << "the line ended without Enter";
  } catch (const testing_support::KeysRanOut&) {
  }
  EXPECT_TRUE(con.insert_mode);
  move_cursor(con, 5, 1);
  terminal.screens_at_wait.clear();
  EXPECT_EQ(read(keys({"CD", "Enter"}), true), "CD");
  ASSERT_FALSE(terminal.screens_at_wait.empty());
  EXPECT_EQ(terminal.screens_at_wait[0].cursor_shape, CursorShape::kHalfBlock);
  EXPECT_FALSE(con.insert_mode);
}

// The buffer holds 255 characters: Z is refused with one pair of tones and the line can still be
// entered. From column 1 the text fills three rows and 15 columns, which puts the cursor on row 4,
// column 16.
TEST_F(LineReaderTest, FullBufferRefusesAnotherCharacter) {
  EXPECT_EQ(read(cat({typed(letters(255)), keys({"Z", "Enter"})}), true), letters(255));
  EXPECT_TRUE(only_refusals());
  EXPECT_EQ(terminal.tones.size(), 2u);
  expect_cursor(4, 16);
}

// What counts is the length after the key. With the cursor on the last character an insert would
// make 256, while an overwrite stays at 255 and only changes that character. The tones are cleared
// in between so that the second line is judged alone.
TEST_F(LineReaderTest, FullBufferRefusesAnInsertButTakesAnOverwrite) {
  EXPECT_EQ(read(cat({typed(letters(255)), keys({"Left", "Ins", "Z", "Enter"})}), true),
            letters(255));
  EXPECT_EQ(terminal.tones.size(), 2u);
  terminal.tones.clear();
  move_cursor(con, 10, 1);
  EXPECT_EQ(read(cat({typed(letters(255)), keys({"Left", "Z", "Enter"})}), true),
            letters(254) + "Z");
  EXPECT_TRUE(terminal.tones.empty());
}

// The text before the Tab decides the column it starts from, and so how many blanks it enters.
struct TabCase {
  const char* before;  // typed before the Tab, from column 1
  int blanks;
};

class LineTabTest : public LineReaderTest, public ::testing::WithParamInterface<TabCase> {};

// Tab goes on to the next column that is a multiple of 8, always moving at least one: after AB it
// goes from column 3 to 8 with 5 blanks, and after seven letters, already in column 8, to 16 with
// 8 blanks. The blanks are real characters of the result.
TEST_P(LineTabTest, TabEntersBlanksToColumns8_16_24) {
  move_cursor(con, 2, 1);
  std::string before = GetParam().before;
  EXPECT_EQ(read(cat({typed(before), keys({"Tab", "Enter"})}), true),
            before + std::string(GetParam().blanks, ' '));
  expect_cursor(2, static_cast<int>(before.size()) + GetParam().blanks + 1);
}

INSTANTIATE_TEST_SUITE_P(Columns, LineTabTest,
                         ::testing::Values(TabCase{"", 7}, TabCase{"AB", 5}, TabCase{"ABCDEF", 1},
                                           TabCase{"ABCDEFG", 8}, TabCase{"ABCDEFGHIJKLMNO", 8}),
                         [](const auto& test) {
                           return "After" +
                                  number_name(static_cast<int>(std::strlen(test.param.before))) +
                                  "Characters";
                         });

// Nine Lefts from column 11 lead to column 2. The 6 blanks up to column 8 replace B to G, so the
// line keeps its length and HIJ does not move.
TEST_F(LineReaderTest, TabInOverwriteModeReplacesCharacters) {
  EXPECT_EQ(read(cat({typed("ABCDEFGHIJ"), repeat("Left", 9), keys({"Tab", "Enter"})}), true),
            "A      HIJ");
  expect_cursor(1, 8);
  EXPECT_EQ(row(1), "A      HIJ");
}

// The limit is checked before any blank is entered: three would still fit, but the buffer stays at
// 252.
TEST_F(LineReaderTest, TabThatWouldOverflowTheBufferIsRefusedWhole) {
  // The line starts in column 5: after 252 characters the cursor is in column 17, and the 7
  // blanks to column 24 would make 259.
  EXPECT_EQ(read(cat({typed(letters(252)), keys({"Tab", "Enter"})}), true, "ABCD"), letters(252));
  EXPECT_TRUE(only_refusals());
  EXPECT_EQ(terminal.tones.size(), 2u);
}

// At the start of the line the Tab needs 7 blanks. Inserted, they would make 257 characters and
// are refused; in overwrite mode they would replace letters and add no length.
TEST_F(LineReaderTest, TabInInsertModeIsRefusedWhenTheInsertWouldOverflow) {
  EXPECT_EQ(
      read(cat({typed(letters(250)), repeat("Left", 250), keys({"Ins", "Tab", "Enter"})}), true),
      letters(250));
  EXPECT_EQ(terminal.tones.size(), 2u);
}

// One editing key in a short line. The result and the row are given separately because the buffer
// and the screen are updated separately and could come to differ.
struct EditCase {
  const char* name;
  std::vector<Key> script;  // Enter is added
  const char* result;
  const char* shown;  // row 1 afterwards
};

class EditKeyTest : public LineReaderTest, public ::testing::WithParamInterface<EditCase> {};

// No tones may sound: an editing key with nothing to do, such as Backspace at the start, is
// ignored silently and not refused.
TEST_P(EditKeyTest, EditingKeyChangesBufferAndScreen) {
  EXPECT_EQ(read(cat({GetParam().script, keys({"Enter"})}), true), GetParam().result);
  EXPECT_EQ(row(1), GetParam().shown);
  EXPECT_TRUE(terminal.tones.empty());
}

// Most cases type a letter afterwards, which shows where the cursor ended up. In "CtrlEndThenType"
// three Lefts lead from the end of ABCDE to C, Ctrl-End removes C, D and E, and Z follows AB. In
// "RightStopsAtEnd" the third Right has no effect, so C lands directly after AB.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditKeyTest,
    ::testing::Values(
        EditCase{"BackspaceAtStartDoesNothing", keys({"Backspace", "A"}), "A", "A"},
        EditCase{"BackspaceAtEnd", keys({"ABC", "Backspace"}), "AB", "AB"},
        EditCase{"BackspaceInside", keys({"ABC", "Left", "Backspace"}), "AC", "AC"},
        EditCase{"Del", keys({"ABC", "Left", "Left", "Del"}), "AC", "AC"},
        EditCase{"Code127", cat({keys({"ABC", "Left", "Left"}), {char_key(127)}}), "AC", "AC"},
        EditCase{"DelAtEndDoesNothing", keys({"ABC", "Del"}), "ABC", "ABC"},
        EditCase{"LeftStopsAtStart", keys({"A", "Left", "Left", "Left", "X"}), "X", "X"},
        EditCase{"Code29", cat({keys({"AB"}), {char_key(29)}, keys({"X"})}), "AX", "AX"},
        EditCase{"RightStopsAtEnd", keys({"AB", "Left", "Left", "Right", "Right", "Right", "C"}),
                 "ABC", "ABC"},
        EditCase{"Code28", cat({keys({"AB", "Left", "Left"}), {char_key(28)}, keys({"X"})}), "AX",
                 "AX"},
        EditCase{"End", keys({"ABC", "Left", "Left", "End", "D"}), "ABCD", "ABCD"},
        EditCase{"Code14", cat({keys({"ABC", "Left", "Left"}), {char_key(14)}, keys({"D"})}),
                 "ABCD", "ABCD"},
        EditCase{"CtrlEnd", keys({"ABCDE", "Left", "Left", "Left", "Ctrl-End"}), "AB", "AB"},
        EditCase{"Code5", cat({keys({"ABCDE", "Left", "Left", "Left"}), {char_key(5)}}), "AB",
                 "AB"},
        EditCase{"CtrlEndThenType", keys({"ABCDE", "Left", "Left", "Left", "Ctrl-End", "Z"}), "ABZ",
                 "ABZ"},
        EditCase{"EscBlanksTheLine", keys({"ABC", "Left", "Esc", "X"}), "X", "X"}),
    CaseName());

// The text of F3 goes through the same editing as typed letters, and X follows it. Without a text
// a function key would be refused.
TEST_F(LineReaderTest, SoftKeyTextIsTypedIntoTheLine) {
  console::set_soft_key(con, 3, "RUN");
  EXPECT_EQ(read(keys({"F3", "X", "Enter"}), true), "RUNX");
  EXPECT_EQ(row(1), "RUNX");
}

// The prompt is not part of the buffer, so Esc returns to column 7, just after its six characters,
// and blanks only from there on. The expected row lacks the prompt's last blank because row()
// leaves off trailing blanks.
TEST_F(LineReaderTest, EscWithThePromptBlanksOnlyTheLine) {
  move_cursor(con, 2, 1);
  EXPECT_EQ(read(keys({"hello", "Esc", "Enter"}), true, "Name: "), "");
  EXPECT_EQ(row(2), "Name:");
  expect_cursor(2, 7);
}

struct RefusedCase {
  const char* name;
  Key key;
};

class RefusedKeyTest : public LineReaderTest, public ::testing::WithParamInterface<RefusedCase> {};

// Apart from the sound, a refused key must change nothing: the cursor is still on B, so X replaces
// it. A key that moved the cursor or entered a character would give another result.
TEST_P(RefusedKeyTest, KeyIsRefusedWithTheRefusalSound) {
  EXPECT_EQ(read(cat({keys({"AB", "Left"}), {GetParam().key}, keys({"X", "Enter"})}), true), "AX");
  EXPECT_EQ(row(1), "AX");
  ASSERT_EQ(terminal.tones.size(), 2u);
  EXPECT_TRUE(only_refusals());
}

// F1 is refused here because it has no text in this test. The control codes are those that neither
// edit the line nor enter a character.
INSTANTIATE_TEST_SUITE_P(
    Keys, RefusedKeyTest,
    ::testing::Values(RefusedCase{"Home", extended_key(71)}, RefusedCase{"Up", extended_key(72)},
                      RefusedCase{"Down", extended_key(80)},
                      RefusedCase{"CtrlLeft", extended_key(115)},
                      RefusedCase{"CtrlRight", extended_key(116)},
                      RefusedCase{"CtrlHome", extended_key(119)},
                      RefusedCase{"PageUp", extended_key(73)}, RefusedCase{"F1", extended_key(59)},
                      RefusedCase{"AltF5", extended_key(108)}, RefusedCase{"Code2", char_key(2)},
                      RefusedCase{"Code6", char_key(6)}, RefusedCase{"Code10", char_key(10)},
                      RefusedCase{"Code11", char_key(11)}, RefusedCase{"Code12", char_key(12)},
                      RefusedCase{"Code30", char_key(30)}, RefusedCase{"Code31", char_key(31)}),
    CaseName());

class BreakTest : public LineReaderTest, public ::testing::WithParamInterface<Key> {};

// The break ends the line without Enter. "*Break*" goes on the row after the typed text, its seven
// characters leave the cursor in column 8, and insert mode is switched off before the exception
// reaches the caller. The five letters of "never" stay in the script.
TEST_P(BreakTest, BreakWritesBreakAndStopsTheProgram) {
  move_cursor(con, 4, 1);
  terminal.add(keys({"AB", "Ins"}));
  terminal.add({GetParam()});
  terminal.add(keys({"never"}));
  try {
    console::read_line(con, "");
    ADD_FAILURE() << "read line returned";
  } catch (const console::Break&) {
  }
  EXPECT_EQ(row(4), "AB");
  EXPECT_EQ(row(5), "*Break*");
  expect_cursor(5, 8);
  EXPECT_FALSE(con.insert_mode);
  EXPECT_EQ(con.screen.cursor_shape, CursorShape::kUnderline);
  EXPECT_EQ(terminal.script.size(), 5u);  // nothing read after the break
}

// Ctrl-Break from the keyboard, and a code 3 that comes without the break flag (Ctrl-C).
INSTANTIATE_TEST_SUITE_P(Keys, BreakTest, ::testing::Values(console::break_key(), Key{3, 0, false}),
                         [](const auto& test) {
                           return test.param.is_break ? "CtrlBreak" : "Code3";
                         });

// The tone is stopped before the exception leaves read_line, so the caller does not have to
// silence it.
TEST_F(LineReaderTest, CtrlBreakStopsTheSoundingTone) {
  terminal.add(keys({"Ctrl-Break"}));
  console::beep(con);
  EXPECT_THROW(console::read_line(con, ""), console::Break);
  EXPECT_EQ(terminal.tones_stopped, 1);
}

// Code 7 takes a cell on the screen like a letter, and the cursor moves on past it. The expected
// literal is in two pieces because "\x07A" would be read as the single byte 7A.
TEST_F(LineReaderTest, TypedBellIsKeptAsACharacter) {
  EXPECT_EQ(read(cat({{char_key(7)}, keys({"A", "Enter"})}), true),
            "\x07"
            "A");
  EXPECT_EQ(console::character_at(con, 1, 1), 7);
  EXPECT_EQ(console::character_at(con, 1, 2), 'A');
  expect_cursor(1, 3);
}

// The second row of the line does not fit below row 24, so the screen scrolls once and the line's
// start moves to row 23. The reader has to follow that move: 90 Lefts lead back to offset 10, row
// 23, column 11, and the X inserted there shifts the text across the wrap into row 24.
TEST_F(LineReaderTest, LongLineWrapsAndScrollsAndStaysEditable) {
  mark_rows();
  move_cursor(con, 24, 1);
  std::string text = letters(100);
  std::string result =
      read(cat({typed(text), repeat("Left", 90), keys({"Ins", "X", "Enter"})}), true);
  std::string expected = text.substr(0, 10) + "X" + text.substr(10);
  EXPECT_EQ(result, expected);
  EXPECT_EQ(row(22), "ROW23");
  EXPECT_EQ(row(23), expected.substr(0, 80));
  EXPECT_EQ(row(24), expected.substr(80));
  EXPECT_EQ(row(25), "ROW25");
  expect_cursor(23, 12);
}

// 200 characters take three rows, so the line scrolls twice and its start moves from row 24 to row
// 22. Esc has to blank all three rows from there; using the old start would leave text behind and
// put Z in the wrong place.
TEST_F(LineReaderTest, EscAfterTwoScrollsBlanksTheMovedLine) {
  mark_rows();
  move_cursor(con, 24, 1);
  EXPECT_EQ(read(cat({typed(letters(200)), keys({"Esc", "Z", "Enter"})}), true), "Z");
  EXPECT_EQ(row(21), "ROW23");
  EXPECT_EQ(row(22), "Z");
  EXPECT_EQ(row(23), "");
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(row(25), "ROW25");
  expect_cursor(22, 2);
}

// The insert makes exactly 80 characters. They fit on the row, but the position after the last one
// is on the next row, and that alone makes the screen scroll. The cursor moves up with the text,
// to row 23.
TEST_F(LineReaderTest, InsertThatPushesTheLinePastRow24Scrolls) {
  mark_rows();
  move_cursor(con, 24, 1);
  std::string text = letters(79);
  EXPECT_EQ(read(cat({typed(text), repeat("Left", 78), keys({"Ins", "X", "Enter"})}), true),
            "aX" + text.substr(1));
  EXPECT_EQ(row(22), "ROW23");
  EXPECT_EQ(row(23), "aX" + text.substr(1));
  EXPECT_EQ(row(24), "");
  expect_cursor(23, 3);
}

// Four Lefts put the cursor on g, the first character of row 24. Backspace removes f at the end of
// the row above, g moves up into column 80 under the cursor, and hij closes up on row 24.
TEST_F(LineReaderTest, BackspaceAcrossTheWrapOfAScrolledLine) {
  mark_rows();
  move_cursor(con, 24, 75);
  std::string text = letters(10);  // columns 75-80, then 4 on the next row
  EXPECT_EQ(read(cat({typed(text), repeat("Left", 4), keys({"Backspace", "Enter"})}), true),
            "abcdeghij");
  EXPECT_EQ(con.screen.row_text(23).substr(74), "abcdeg");
  EXPECT_EQ(row(24), "hij");
  expect_cursor(23, 80);
}

// Row 25 lies outside the scrolled area. The first ten letters fill its columns 71 to 80; then
// rows 1 to 24 scroll up once and the other five go on row 24. The start itself has not moved, so
// Esc blanks both parts and Z appears in column 71 of row 25 again.
TEST_F(LineReaderTest, LineStartingOnRow25ContinuesOnRow24) {
  mark_rows();
  move_cursor(con, 25, 71);
  EXPECT_EQ(read(cat({typed(letters(15)), keys({"Esc", "Z", "Enter"})}), true), "Z");
  EXPECT_EQ(row(25), "ROW25" + std::string(65, ' ') + "Z");
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(row(23), "ROW24");
  expect_cursor(25, 72);
}

}  // namespace
}  // namespace console_tests
