// SPDX-License-Identifier: MIT
// The terminal types the programs are used on, each with its installed description: what the
// program sends from taking the terminal over to giving it back shows the intended screen, in
// UTF-8 and in the 8-bit character sets; and the keys of each type, as its description says they
// come with the keypad in transmit mode, decode as the PC keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/character_set.h"
#include "console/key_decoder.h"
#include "console/tty_drawing.h"
#include "console/tty_terminal_type.h"
#include "tests/console/decoding.h"
#include "tests/console/terminal_emulator.h"

namespace console {
namespace {

const char* const kTerminalTypes[] = {
    "xterm-256color", "screen", "tmux-256color",         "linux",
    "vt220",          "vt100",  "rxvt-unicode-256color", "st-256color",
};

// A string capability of the loaded description, empty when it has none (at the end of the
// file, after <term.h>, whose macros have everyday names).
std::string capability(const char* name);

// A PC glyph and how each character set shows it.
struct GlyphCase {
  uint8_t code;
  char32_t utf8;
  char32_t latin1;        // 0: ISO-8859-1 lacks it
  char32_t line_drawing;  // the VT100 line-drawing glyph that shows it where a set lacks it
  char letter;            // its VT100 letter, 0 for none
  char32_t stand_in;      // the ASCII character for it where neither serves
};

const GlyphCase kGlyphs[] = {
    {'A', U'A', U'A', 0, 0, U'A'},       {0x82, U'é', U'é', 0, 0, U'e'},
    {0x80, U'Ç', U'Ç', 0, 0, U'C'},      {0xAB, U'½', U'½', 0, 0, U'?'},
    {0x15, U'§', U'§', 0, 0, U'S'},      {0xF8, U'°', U'°', U'°', 'f', U'o'},
    {0x9C, U'£', U'£', U'£', '}', U'L'}, {0xE3, U'π', 0, U'π', '{', U'p'},
    {0xC9, U'╔', 0, U'┌', 'l', U'+'},    {0xCD, U'═', 0, U'─', 'q', U'='},
    {0xBA, U'║', 0, U'│', 'x', U'|'},    {0xC5, U'┼', 0, U'┼', 'n', U'+'},
    {0xB1, U'▒', 0, U'▒', 'a', U'#'},    {0xDB, U'█', 0, U'█', '0', U'#'},
    {0x1A, U'→', 0, U'→', '+', U'>'},    {0x01, U'☺', 0, 0, 0, U'o'},
    {0xE0, U'α', 0, 0, 0, U'a'},
};

struct SetCase {
  const char* name;
  CharacterSet set;
  TerminalEmulator::Bytes bytes;
};

const SetCase kSets[] = {
    {"UTF-8", CharacterSet::kUtf8, TerminalEmulator::Bytes::kUtf8},
    {"ISO-8859-1", CharacterSet::kLatin1, TerminalEmulator::Bytes::kLatin1},
    {"ASCII", CharacterSet::kAscii, TerminalEmulator::Bytes::kAscii},
};

// What the cell of `code` should show on a terminal in `set` whose acsc is `line_drawing`.
char32_t intended(uint8_t code, CharacterSet set, std::string_view line_drawing) {
  for (const GlyphCase& g : kGlyphs) {
    if (g.code != code) continue;
    if (set == CharacterSet::kUtf8) return g.utf8;
    if (set == CharacterSet::kLatin1 && g.latin1 != 0) return g.latin1;
    bool has_letter = false;
    for (size_t i = 0; g.letter != 0 && i + 1 < line_drawing.size(); i += 2) {
      has_letter = has_letter || line_drawing[i] == g.letter;
    }
    return has_letter ? g.line_drawing : g.stand_in;
  }
  return code == 0 ? U' ' : static_cast<char32_t>(code);
}

// Text on a row from column 1.
void put_text(Screen& screen, int row, std::string_view text,
              uint8_t attribute = kNormalAttribute) {
  for (size_t i = 0; i < text.size(); ++i) {
    screen.at(row, static_cast<int>(i) + 1) = {static_cast<uint8_t>(text[i]), attribute};
  }
}

// Every glyph of the table on row 3 and, in reverse, on row 4 (an attribute set in the middle
// of line drawing), a title, the last cell, the cursor shown.
Screen first_screen() {
  Screen screen;
  std::string glyphs;
  for (const GlyphCase& g : kGlyphs) glyphs += {static_cast<char>(g.code), ' '};
  put_text(screen, 1, "CLIENTS");
  put_text(screen, 3, glyphs);
  put_text(screen, 4, glyphs);
  for (int c = 3; c <= 9; ++c) screen.at(4, c).attribute = 0x70;
  screen.at(kRows, kColumns).code = 'X';
  screen.cursor_row = 10;
  screen.cursor_column = 20;
  screen.cursor_visible = true;
  return screen;
}

// The first screen edited as typing does: a glyph inserted at the front of row 3 (the rest
// moves right), one deleted from row 4 (the rest moves left), text overwritten on row 1.
Screen second_screen() {
  Screen screen = first_screen();
  std::copy_backward(&screen.at(3, 1), &screen.at(3, kColumns), &screen.at(3, kColumns) + 1);
  screen.at(3, 1) = {0xCD, kNormalAttribute};
  std::copy(&screen.at(4, 2), &screen.at(4, kColumns) + 1, &screen.at(4, 1));
  screen.at(4, kColumns) = {};
  put_text(screen, 1, "SMITH");
  screen.cursor_row = 3;
  screen.cursor_column = 2;
  return screen;
}

void expect_shown(const TerminalEmulator& terminal, const Screen& screen, CharacterSet set,
                  std::string_view line_drawing, const std::string& what) {
  for (const std::string& fault : terminal.faults()) ADD_FAILURE() << what << ": " << fault;
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      const uint8_t code = screen.at(r, c).code;
      ASSERT_EQ(terminal.at(r, c), intended(code, set, line_drawing))
          << what << ": row " << r << ", column " << c << ", PC code " << int(code);
    }
  }
  EXPECT_EQ(terminal.cursor_row(), screen.cursor_row) << what;
  EXPECT_EQ(terminal.cursor_column(), screen.cursor_column) << what;
  EXPECT_EQ(terminal.cursor_visible(), screen.cursor_visible) << what;
}

class TerminalTypeTest : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    TerminalType type;
    if (load_terminal_type(GetParam(), 1, CharacterSet::kUtf8, type) !=
        TerminalTypeCheck::kUsable) {
      GTEST_SKIP() << "no terminfo description of " << GetParam() << " is installed";
    }
    unload_terminal_type();
  }
};

// The whole life of the program on the terminal: taken over (the keypad in transmit mode where
// the type has one), two frames, the terminal given back (the keypad as it was, the cursor
// shown). Each frame shows as intended, with no padding as text, no byte an 8-bit set keeps for
// control codes and no sequence the type lacks.
TEST_P(TerminalTypeTest, ShowsTheIntendedScreenInEveryCharacterSet) {
  for (const SetCase& set : kSets) {
    TerminalType type;
    ASSERT_EQ(load_terminal_type(GetParam(), 1, set.set, type), TerminalTypeCheck::kUsable);
    const std::string line_drawing = capability("acsc");
    const bool has_transmit_mode = !capability("smkx").empty();
    const std::string what = std::string(GetParam()) + " in " + set.name;
    TerminalEmulator terminal(set.bytes, line_drawing);
    ShownScreen shown;
    std::string out = type.take_over;
    const Screen first = first_screen();
    draw_frame(type.sequences, shown, first, out);
    terminal.run(out);
    EXPECT_EQ(terminal.keypad_transmit(), has_transmit_mode) << what;
    expect_shown(terminal, first, set.set, line_drawing, what + ", first frame");
    out.clear();
    const Screen second = second_screen();
    draw_frame(type.sequences, shown, second, out);
    terminal.run(out);
    expect_shown(terminal, second, set.set, line_drawing, what + ", second frame");
    out = type.sequences.move_to(kRows, 1) + type.give_back;
    terminal.run(out);
    for (const std::string& fault : terminal.faults()) ADD_FAILURE() << what << ": " << fault;
    EXPECT_FALSE(terminal.keypad_transmit()) << what << ": the keypad is left in transmit mode";
    EXPECT_TRUE(terminal.cursor_visible()) << what;
    unload_terminal_type();
  }
}

// The notice of a terminal too small for the screen, after line drawing: plain text.
TEST_P(TerminalTypeTest, TheNoticeIsPlainText) {
  TerminalType type;
  ASSERT_EQ(load_terminal_type(GetParam(), 1, CharacterSet::kAscii, type),
            TerminalTypeCheck::kUsable);
  TerminalEmulator terminal(TerminalEmulator::Bytes::kAscii, capability("acsc"));
  ShownScreen shown;
  std::string out = type.take_over;
  Screen screen;
  screen.at(1, 1).code = 0xC4;  // line drawing on
  draw_frame(type.sequences, shown, screen, out);
  draw_notice(type.sequences, shown, 24, 80, "Please enlarge", out);
  terminal.run(out);
  unload_terminal_type();
  for (const std::string& fault : terminal.faults()) ADD_FAILURE() << fault;
  std::u32string shown_text;
  for (int c = 1; c <= 14; ++c) shown_text += terminal.at(1, c);
  EXPECT_EQ(shown_text, U"Please enlarge");
}

// Every place on the screen, and every move along a row, taken twice: the second time from the
// moves already worked out, in the other order. Each lands where it was asked to.
TEST_P(TerminalTypeTest, EveryMoveLandsWhereAskedEachTime) {
  TerminalType type;
  ASSERT_EQ(load_terminal_type(GetParam(), 1, CharacterSet::kUtf8, type),
            TerminalTypeCheck::kUsable);
  TerminalEmulator terminal(TerminalEmulator::Bytes::kUtf8, capability("acsc"));
  const TerminalSequences& s = type.sequences;
  for (const bool reversed : {false, true}) {
    for (int i = 0; i < kRows * kColumns; ++i) {
      const int place = reversed ? kRows * kColumns - 1 - i : i;
      const int row = place / kColumns + 1;
      const int column = place % kColumns + 1;
      terminal.run(s.move_to(row, column));
      ASSERT_EQ(terminal.cursor_row(), row) << GetParam() << " to " << row << "," << column;
      ASSERT_EQ(terminal.cursor_column(), column) << GetParam() << " to " << row << "," << column;
    }
    for (int count = 1; count < kColumns; ++count) {
      const int cells = reversed ? kColumns - count : count;
      if (s.move_right) {
        terminal.run(s.move_to(2, 1) + s.move_right(cells));
        ASSERT_EQ(terminal.cursor_column(), 1 + cells) << GetParam() << " right " << cells;
      }
      if (s.move_left) {
        terminal.run(s.move_to(2, kColumns) + s.move_left(cells));
        ASSERT_EQ(terminal.cursor_column(), kColumns - cells) << GetParam() << " left " << cells;
      }
    }
  }
  unload_terminal_type();
  for (const std::string& fault : terminal.faults()) ADD_FAILURE() << GetParam() << ": " << fault;
}

// The PC key each key description stands for.
struct KeyCapability {
  const char* name;
  const char* expected;  // as describe() writes it
};

const KeyCapability kKeyCapabilities[] = {
    {"kf1", "0,59"},    {"kf2", "0,60"},    {"kf3", "0,61"},    {"kf4", "0,62"},
    {"kf5", "0,63"},    {"kf6", "0,64"},    {"kf7", "0,65"},    {"kf8", "0,66"},
    {"kf9", "0,67"},    {"kf10", "0,68"},   {"khome", "0,71"},  {"kend", "0,79"},
    {"kich1", "0,82"},  {"kdch1", "0,83"},  {"kcuu1", "0,72"},  {"kcud1", "0,80"},
    {"kcub1", "0,75"},  {"kcuf1", "0,77"},  {"kpp", "0,73"},    {"knp", "0,81"},
    {"kLFT5", "0,115"}, {"kRIT5", "0,116"}, {"kEND5", "0,117"}, {"kHOM5", "0,119"},
    {"kLFT3", "0,155"}, {"kRIT3", "0,157"},
};

// Where the description names a key of the numeric keypad for a function key (a VT100's F5-F10
// are its keypad's keys): those type their digits.
bool keypad_key(const std::string& bytes) {
  return bytes.size() == 3 && bytes.rfind("\x1bO", 0) == 0 &&
         std::string_view("jklmnopqrstuvwxy").find(bytes[2]) != std::string_view::npos;
}

TEST_P(TerminalTypeTest, KeysInTransmitModeAreThePcKeys) {
  TerminalType type;
  ASSERT_EQ(load_terminal_type(GetParam(), 1, CharacterSet::kUtf8, type),
            TerminalTypeCheck::kUsable);
  int checked = 0;
  for (const KeyCapability& key : kKeyCapabilities) {
    const std::string bytes = capability(key.name);
    if (bytes.empty() || keypad_key(bytes)) continue;
    ++checked;
    EXPECT_EQ(decode_all(bytes), std::vector<std::string>{key.expected})
        << GetParam() << " " << key.name << " " << testing::PrintToString(bytes);
  }
  unload_terminal_type();
  EXPECT_GE(checked, 6) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Types, TerminalTypeTest, testing::ValuesIn(kTerminalTypes),
                         [](const testing::TestParamInfo<const char*>& type_name) {
                           std::string name;
                           for (const char* c = type_name.param; *c != '\0'; ++c) {
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace console

#include <term.h>

namespace console {
namespace {

std::string capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return "";
  return value;
}

}  // namespace
}  // namespace console
