// SPDX-License-Identifier: MIT
#include "console/tty_drawing.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/cp437.h"

namespace console {
namespace {

// The sequences of an ANSI terminal; `full` false leaves out everything that may be missing
// (relative moves, clearing to the line end, inserting and deleting characters).
TerminalSequences ansi(bool full) {
  TerminalSequences s;
  s.move_to = [](int row, int column) {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  };
  s.clear_all = "\x1b[H\x1b[2J";
  s.normal = "\x1b[0m";
  s.bold = "\x1b[1m";
  s.reverse = "\x1b[7m";
  s.blink = "\x1b[5m";
  s.invisible = "\x1b[8m";
  s.show_cursor = "\x1b[?25h";
  s.hide_cursor = "\x1b[?25l";
  s.underline_cursor = "\x1b[4 q";
  s.half_block_cursor = "\x1b[2 q";
  if (full) {
    s.move_right = [](int count) { return "\x1b[" + std::to_string(count) + "C"; };
    s.move_left = [](int count) { return "\x1b[" + std::to_string(count) + "D"; };
    s.move_left_one = "\b";
    s.clear_to_line_end = "\x1b[K";
    s.insert_blank = "\x1b[@";
    s.delete_one = "\x1b[P";
  }
  return s;
}

// A terminal that understands the sequences above, with the margin not wrapping.
struct Emulator {
  struct Shown {
    char32_t glyph = U' ';
    int rendition = 0;
    bool operator==(const Shown&) const = default;
  };
  std::vector<Shown> cells = std::vector<Shown>(kRows * kColumns);
  int row = 1, column = 1, rendition = 0;
  bool cursor_visible = true;
  std::string shape;

  Shown& at(int r, int c) { return cells[(r - 1) * kColumns + (c - 1)]; }

  void run(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
      const unsigned char byte = static_cast<unsigned char>(bytes[i]);
      if (byte == '\b') {
        column = std::max(1, column - 1);
        ++i;
      } else if (byte == 0x1b) {
        i = escape(bytes, i + 1);
      } else {
        char32_t glyph = byte;
        size_t length = 1;
        if (byte >= 0xE0) {
          glyph = (byte & 0x0F) << 12 | (bytes[i + 1] & 0x3F) << 6 | (bytes[i + 2] & 0x3F);
          length = 3;
        } else if (byte >= 0xC0) {
          glyph = (byte & 0x1F) << 6 | (bytes[i + 1] & 0x3F);
          length = 2;
        }
        at(row, column) = {glyph, rendition};
        column = std::min(kColumns, column + 1);
        i += length;
      }
    }
  }

  size_t escape(const std::string& bytes, size_t i) {
    EXPECT_EQ(bytes[i], '[');
    std::string parameters;
    for (++i; !(bytes[i] >= '@' && bytes[i] <= '~'); ++i) parameters += bytes[i];
    const char final = bytes[i];
    const int n = parameters.empty() || parameters[0] == '?' ? 1 : std::stoi(parameters);
    switch (final) {
      case 'H':
        if (parameters.empty()) {
          row = column = 1;
        } else {
          row = n;
          column = std::stoi(parameters.substr(parameters.find(';') + 1));
        }
        break;
      case 'J':
        for (Shown& cell : cells) cell = {};
        break;
      case 'K':
        for (int c = column; c <= kColumns; ++c) at(row, c) = {};
        break;
      case '@':
        for (int c = kColumns; c > column; --c) at(row, c) = at(row, c - 1);
        at(row, column) = {};
        break;
      case 'P':
        for (int c = column; c < kColumns; ++c) at(row, c) = at(row, c + 1);
        at(row, kColumns) = {};
        break;
      case 'C':
        column = std::min(kColumns, column + n);
        break;
      case 'D':
        column = std::max(1, column - n);
        break;
      case 'm':
        rendition = n == 0 ? 0 : rendition | (n == 1 ? 1 : n == 7 ? 2 : n == 5 ? 4 : 8);
        break;
      case 'h':
      case 'l':
        cursor_visible = final == 'h';
        break;
      case 'q':
        shape = parameters;
        break;
      default:
        ADD_FAILURE() << "unknown sequence ending in " << final;
    }
    return i + 1;
  }
};

// What a cell of the model should look like on the emulator.
Emulator::Shown expected(const Cell& cell) {
  const int foreground = cell.attribute & 0x0F;
  const int background = (cell.attribute >> 4) & 0x07;
  int rendition = 0;
  if (foreground == 0 && background == 0) {
    rendition = 8;
  } else {
    if (background != 0) rendition |= 2;
    if (foreground & 0x08) rendition |= 1;
    if (cell.attribute & 0x80) rendition |= 4;
  }
  return {cp437_to_unicode(cell.code), rendition};
}

void expect_shows(Emulator& terminal, const Screen& screen, const std::string& what) {
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      ASSERT_EQ(terminal.at(r, c), expected(screen.at(r, c)))
          << what << ": row " << r << ", column " << c;
    }
  }
  EXPECT_EQ(terminal.row, screen.cursor_row) << what;
  EXPECT_EQ(terminal.column, screen.cursor_column) << what;
  EXPECT_EQ(terminal.cursor_visible, screen.cursor_visible) << what;
}

// One random change of the kind the programs make: text written into a row, a row's text moved
// by one cell either way (insert mode, Del), a row blanked, the whole screen cleared, the
// cursor moved, shown or hidden.
void change_at_random(Screen& screen, std::mt19937& random) {
  auto pick = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
  const int row = pick(1, kRows);
  const int column = pick(1, kColumns);
  switch (pick(0, 5)) {
    case 0: {
      const uint8_t attribute = pick(0, 3) == 0 ? static_cast<uint8_t>(pick(0, 255)) : 0x07;
      for (int c = column; c <= std::min(kColumns, column + pick(0, 30)); ++c) {
        screen.at(row, c) = {static_cast<uint8_t>(pick(0, 3) == 0 ? pick(0, 255) : pick('a', 'z')),
                             attribute};
      }
      break;
    }
    case 1:
      for (int c = kColumns; c > column; --c) screen.at(row, c) = screen.at(row, c - 1);
      screen.at(row, column) = {static_cast<uint8_t>(pick('A', 'Z')), 0x07};
      break;
    case 2:
      for (int c = column; c < kColumns; ++c) screen.at(row, c) = screen.at(row, c + 1);
      screen.at(row, kColumns) = {};
      break;
    case 3:
      for (int c = column; c <= kColumns; ++c) screen.at(row, c) = {};
      break;
    case 4:
      if (pick(0, 9) == 0) screen.cells.fill({});
      break;
    default:
      break;
  }
  screen.cursor_row = pick(1, kRows);
  screen.cursor_column = pick(1, kColumns);
  screen.cursor_visible = pick(0, 2) != 0;
}

// Whatever the frames and whatever the terminal lacks, the terminal ends up showing every frame
// exactly, cursor included.
TEST(TtyDrawing, TheTerminalShowsEveryFrame) {
  for (bool full : {true, false}) {
    const TerminalSequences sequences = ansi(full);
    Emulator terminal;
    ShownScreen shown;
    Screen screen;
    std::mt19937 random(full ? 7 : 11);
    for (int frame = 0; frame < 400; ++frame) {
      for (int i = 0, changes = frame % 4 + 1; i < changes; ++i) change_at_random(screen, random);
      std::string out;
      draw_frame(sequences, shown, screen, out);
      terminal.run(out);
      expect_shows(terminal, screen,
                   (full ? "full, frame " : "plain, frame ") + std::to_string(frame));
      if (HasFatalFailure()) return;
    }
  }
}

// A field of the record form: NAME at column 1, its value of 20 from column 10 on row 5, the
// cursor behind `typed` characters of it.
Screen form_with_value(const std::string& value, int cursor_at) {
  Screen screen;
  for (size_t i = 0; i < 4; ++i) screen.at(5, 1 + static_cast<int>(i)).code = "NAME"[i];
  for (size_t i = 0; i < value.size(); ++i) {
    screen.at(5, 10 + static_cast<int>(i)).code = static_cast<uint8_t>(value[i]);
  }
  screen.cursor_row = 5;
  screen.cursor_column = 10 + cursor_at;
  screen.cursor_visible = true;
  return screen;
}

// The bytes a typed key sends: the row's own change and no more, whether text follows the
// cursor or not; without the terminal's insert- and delete-character the rest of the field is
// drawn again.
TEST(TtyDrawing, ATypedKeySendsOnlyItsChange) {
  struct Case {
    const char* what;
    bool full;
    std::string before;
    int cursor_before;
    std::string after;
    int cursor_after;
    size_t at_most;
  };
  const Case cases[] = {
      {"overwrite at the end", true, "SMITH", 5, "SMITHX", 6, 1},
      {"overwrite in the middle", true, "SMITH", 2, "SMXTH", 3, 1},
      {"insert before text", true, "SMITH", 0, "XSMITH", 1, 8},
      {"insert before a short text", true, "ABCD", 0, "XABCD", 1, 8},
      {"insert in the middle", true, "SMITH JOHN", 3, "SMIXTH JOHN", 4, 8},
      {"insert into a full field", true, "ABCDEFGHIJKLMNOPQRST", 3, "ABCXDEFGHIJKLMNOPQRS", 4,
       8 + 20},
      {"Del before text", true, "SMITH JOHN", 2, "SMTH JOHN", 2, 8},
      {"Backspace before text", true, "SMITH JOHN", 3, "SMTH JOHN", 2, 8},
      {"insert, no insert-character", false, "SMITH JOHN", 3, "SMIXTH JOHN", 4, 8 + 8},
      {"nothing changed", true, "SMITH", 5, "SMITH", 5, 0},
  };
  for (const Case& c : cases) {
    const TerminalSequences sequences = ansi(c.full);
    ShownScreen shown;
    Emulator terminal;
    std::string out;
    const Screen before = form_with_value(c.before, c.cursor_before);
    draw_frame(sequences, shown, before, out);
    terminal.run(out);
    out.clear();
    const Screen after = form_with_value(c.after, c.cursor_after);
    draw_frame(sequences, shown, after, out);
    terminal.run(out);
    EXPECT_LE(out.size(), c.at_most) << c.what << ": " << testing::PrintToString(out);
    expect_shows(terminal, after, c.what);
  }
}

// A terminal smaller than the screen gets the notice, and the next frame draws everything again.
TEST(TtyDrawing, TheNoticeIsFollowedByAWholeFrame) {
  const TerminalSequences sequences = ansi(true);
  ShownScreen shown;
  Emulator terminal;
  Screen screen = form_with_value("SMITH", 5);
  std::string out;
  draw_frame(sequences, shown, screen, out);
  draw_notice(sequences, shown, 10, 20, "Please enlarge the terminal to 80 x 25", out);
  terminal.run(out);
  EXPECT_EQ(terminal.at(1, 1).glyph, U'P');
  EXPECT_FALSE(terminal.cursor_visible);
  out.clear();
  draw_frame(sequences, shown, screen, out);
  terminal.run(out);
  expect_shows(terminal, screen, "after the notice");
}

}  // namespace
}  // namespace console
