// SPDX-License-Identifier: MIT
// The cursor and the character writer over the screen model.

#include "console/console.h"
#include "errors/failure.h"

namespace console {
namespace {

constexpr int kTabWidth = 8;

// Error 5 unless row, column is a cell the program may use.
void check_position(const Screen& screen, int row, int column) {
  int last_row = screen.labels_on ? kLastScrollingRow : kRows;
  if (row < 1 || row > last_row || column < 1 || column > kColumns)
    errors::raise_error(errors::kIllegalFunctionCall);
}

void blank_row(Screen& screen, int row) {
  for (int column = 1; column <= kColumns; ++column) screen.at(row, column) = Cell{};
}

// Rows 2-24 move to rows 1-23 and row 24 becomes blank; row 25 stays.
void scroll_up(Screen& screen) {
  for (int row = 1; row < kLastScrollingRow; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      screen.at(row, column) = screen.at(row + 1, column);
    }
  }
  blank_row(screen, kLastScrollingRow);
}

// The label line: each key's number and the start of its text in a slot of 8 columns.
void draw_labels(Console& console) {
  Screen& screen = console.screen;
  blank_row(screen, kRows);
  for (int key = 0; key < 10; ++key) {
    std::string label = std::to_string(key + 1) + console.soft_keys[key];
    label.resize(kTabWidth - 1, ' ');
    for (int i = 0; i < kTabWidth - 1; ++i) {
      auto code = static_cast<uint8_t>(label[i]);
      screen.at(kRows, key * kTabWidth + 1 + i).code = code < 32 ? uint8_t{' '} : code;
    }
  }
}

void line_end(Screen& screen) {
  screen.cursor_column = 1;
  if (screen.cursor_row >= kLastScrollingRow) {
    scroll_up(screen);
    screen.cursor_row = kLastScrollingRow;
  } else {
    ++screen.cursor_row;
  }
}

// One cell right; after column 80 a line end.
void advance(Screen& screen) {
  if (screen.cursor_column < kColumns) {
    ++screen.cursor_column;
  } else {
    line_end(screen);
  }
}

// `code` into the cell at the cursor with the normal attribute, then one cell right.
void put_cell(Screen& screen, uint8_t code) {
  screen.at(screen.cursor_row, screen.cursor_column) = Cell{code, kNormalAttribute};
  advance(screen);
}

void back_one(Screen& screen) {
  if (screen.cursor_column > 1) {
    --screen.cursor_column;
  } else if (screen.cursor_row > 1) {
    --screen.cursor_row;
    screen.cursor_column = kColumns;
  }
}

}  // namespace

void clear_screen(Console& console) {
  Screen& screen = console.screen;
  for (Cell& cell : screen.cells) cell = Cell{};
  if (screen.labels_on) draw_labels(console);
  screen.cursor_row = 1;
  screen.cursor_column = 1;
}

void move_cursor(Console& console, int row, int column) {
  check_position(console.screen, row, column);
  console.screen.cursor_row = row;
  console.screen.cursor_column = column;
}

void show_cursor(Console& console) {
  console.screen.cursor_visible = true;
}
void hide_cursor(Console& console) {
  console.screen.cursor_visible = false;
}
int cursor_row(const Console& console) {
  return console.screen.cursor_row;
}
int cursor_column(const Console& console) {
  return console.screen.cursor_column;
}

void write_char(Console& console, uint8_t code) {
  Screen& screen = console.screen;
  switch (code) {
    case 7:
      beep(console);
      return;
    case 10:
    case 13:
      line_end(screen);
      return;
    case 12:
      clear_screen(console);
      return;
    case 28:
      advance(screen);
      return;
    case 29:
      back_one(screen);
      return;
    case 9:
      // Blanks up to the next of columns 9, 17, 25, ... (column 1 after a wrap), at least one.
      do {
        write_char(console, ' ');
      } while ((screen.cursor_column - 1) % kTabWidth != 0);
      return;
    default:
      put_cell(screen, code);
      return;
  }
}

void put_glyphs(Console& console, std::string_view text) {
  for (char c : text) put_cell(console.screen, static_cast<uint8_t>(c));
}

void set_attributes(Console& console, int row, int column, int count, uint8_t attribute) {
  for (int i = 0; i < count; ++i) console.screen.at(row, column + i).attribute = attribute;
}

void write_text(Console& console, std::string_view text) {
  for (char c : text) write_char(console, static_cast<uint8_t>(c));
}

void write_line_end(Console& console) {
  write_char(console, 13);
}

uint8_t character_at(const Console& console, int row, int column) {
  check_position(console.screen, row, column);
  return console.screen.at(row, column).code;
}

void labels_off(Console& console) {
  blank_row(console.screen, kRows);
  console.screen.labels_on = false;
}

}  // namespace console
