// SPDX-License-Identifier: MIT
// Fuzz target: the line reader driven by random keys on the screen model. The input gives where
// the line is read and how (byte 1: row, byte 2: column, byte 3: flags, byte 4: prompt length,
// then the prompt; with flag 8 a length byte and the F1 soft-key text), then the keys: a byte 0
// and the next byte are an extended key, any other byte is that character. Enter is added at
// the end. At every wait the cursor is on the screen, shown, shaped by the insert mode and within
// the line; the value read holds at most 255 characters; a line that cannot scroll shows its
// prompt and the value read on an otherwise blank screen.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/keys.h"
#include "console/screen.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/scripted_terminal.h"

namespace {

using console::Console;
using console::Screen;

constexpr size_t kLineCapacity = 255;
// A line starting on this row or above never reaches row 24: a prompt of at most 22 characters and
// 256 cells of line, from column 80 at the latest, end on row 23, and the line end after Enter
// goes to row 24 at most. (From row 20 that line end would be past row 24, the last row that
// scrolls, and the screen would scroll.)
constexpr int kLastRowThatNeverScrolls = 19;

struct Reading {
  int row = 1;
  int column = 1;
  bool stay = false;
  bool insert_mode = false;
  bool question_mark = false;
  std::string prompt;
  std::string soft_key;  // F1's text, when set
  bool soft_key_set = false;
  std::vector<console::Key> keys;
};

Reading reading_of(const uint8_t* data, size_t size) {
  Reading reading;
  size_t at = 0;
  auto next = [&](uint8_t otherwise) { return at < size ? data[at++] : otherwise; };
  reading.row = 1 + next(0) % console::kRows;
  reading.column = 1 + next(0) % console::kColumns;
  uint8_t flags = next(0);
  reading.stay = flags & 1;
  reading.insert_mode = flags & 2;
  reading.question_mark = flags & 4;
  reading.soft_key_set = flags & 8;
  for (size_t length = next(0) % 21; length > 0 && at < size; --length) {
    reading.prompt.push_back(static_cast<char>(32 + next(0) % 95));  // printable only
  }
  if (reading.soft_key_set) {
    for (size_t length = next(0) % 16; length > 0 && at < size; --length) {
      reading.soft_key.push_back(static_cast<char>(next(0)));
    }
  }
  while (at < size) {
    uint8_t code = next(0);
    if (code != 0) {
      reading.keys.push_back(console::char_key(code));
    } else if (at < size) {
      reading.keys.push_back(console::extended_key(next(0)));
    }
  }
  reading.keys.push_back(console::char_key(13));
  return reading;
}

// Cell index (0 to 1999) of a row and column.
int cell_index(int row, int column) {
  return (row - 1) * console::kColumns + (column - 1);
}

void check_cursor(const Screen& screen) {
  FUZZ_CHECK(screen.cursor_row >= 1 && screen.cursor_row <= console::kRows, "cursor row");
  FUZZ_CHECK(screen.cursor_column >= 1 && screen.cursor_column <= console::kColumns,
             "cursor column");
  FUZZ_CHECK(!screen.labels_on, "the labels stay off");
}

// At the end only: every cell is written in the normal attribute, so a wrong one stays to be seen.
void check_screen(const Screen& screen) {
  check_cursor(screen);
  for (const console::Cell& cell : screen.cells) {
    FUZZ_CHECK(cell.attribute == console::kNormalAttribute, "every cell has the normal attribute");
  }
}

// The screen while the reader waits for a key.
void check_waiting(const Console& con, int line_start) {
  const Screen& screen = con.screen;
  check_cursor(screen);
  FUZZ_CHECK(screen.cursor_visible, "the cursor is shown while a key is awaited");
  FUZZ_CHECK((screen.cursor_shape == console::CursorShape::kHalfBlock) == con.insert_mode,
             "the half block shows insert mode");
  if (line_start >= 0) {
    int offset = cell_index(screen.cursor_row, screen.cursor_column) - line_start;
    FUZZ_CHECK(offset >= 0 && offset <= static_cast<int>(kLineCapacity),
               "the cursor stays within the line");
  }
}

// A line that could not scroll: the prompt, the value and blanks elsewhere.
void check_line_shown(const Screen& screen, const Reading& reading, int line_start,
                      const std::string& value) {
  std::string before = reading.prompt + (reading.question_mark ? "? " : "");
  const int prompt_start = line_start - static_cast<int>(before.size());
  for (int i = 0; i < console::kRows * console::kColumns; ++i) {
    uint8_t expected = ' ';
    if (i >= prompt_start && i < line_start) {
      expected = static_cast<uint8_t>(before[i - prompt_start]);
    } else if (i >= line_start && i - line_start < static_cast<int>(value.size())) {
      expected = static_cast<uint8_t>(value[i - line_start]);
    }
    FUZZ_CHECK(screen.cells[i].code == expected, "the screen shows the prompt and the value read");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Reading reading = reading_of(data, size);
  testing_support::ScriptedTerminal terminal(reading.keys);
  Console con;
  console::start_console(con, terminal);
  console::labels_off(con);
  if (reading.soft_key_set) console::set_soft_key(con, 1, reading.soft_key);
  con.insert_mode = reading.insert_mode;
  console::move_cursor(con, reading.row, reading.column);

  const bool never_scrolls = reading.row <= kLastRowThatNeverScrolls;
  const int line_start = never_scrolls ? cell_index(reading.row, reading.column) +
                                             static_cast<int>(reading.prompt.size()) +
                                             (reading.question_mark ? 2 : 0)
                                       : -1;
  terminal.on_wait = [&](int) { check_waiting(con, line_start); };

  std::string value;
  try {
    value = console::read_line(con, reading.prompt,
                               {.question_mark = reading.question_mark, .stay = reading.stay});
  } catch (const console::Break&) {
    // Only Ctrl-Break stops a line: anything else thrown escapes and aborts.
    check_screen(con.screen);
    FUZZ_CHECK(!con.insert_mode, "Ctrl-Break ends insert mode");
    FUZZ_CHECK(con.screen.cursor_column == 8, "the cursor stands behind *Break*");
    std::string shown;
    for (int column = 1; column <= 7; ++column) {
      shown.push_back(static_cast<char>(con.screen.at(con.screen.cursor_row, column).code));
    }
    FUZZ_CHECK(shown == "*Break*", "Ctrl-Break is shown at the start of a row");
    return 0;
  }

  check_screen(con.screen);
  FUZZ_CHECK(value.size() <= kLineCapacity, "the value read holds at most 255 characters");
  FUZZ_CHECK(!con.screen.cursor_visible, "the cursor is hidden when the reader returns");
  FUZZ_CHECK(!con.insert_mode && con.screen.cursor_shape == console::CursorShape::kUnderline,
             "Enter ends insert mode");
  if (never_scrolls) {
    int offset = cell_index(con.screen.cursor_row, con.screen.cursor_column) - line_start;
    if (reading.stay) {
      FUZZ_CHECK(offset >= 0 && offset <= static_cast<int>(value.size()),
                 "with the stay flag the cursor stays within the value");
    } else {
      FUZZ_CHECK(con.screen.cursor_column == 1 && offset > 0 &&
                     offset <= static_cast<int>(value.size()) + console::kColumns,
                 "without the stay flag the cursor goes to the start of the next row");
    }
    check_line_shown(con.screen, reading, line_start, value);
  }
  return 0;
}
