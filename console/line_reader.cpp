// SPDX-License-Identifier: MIT
// The line reader: one edited line behind a prompt.

#include <algorithm>
#include <vector>

#include "console/console.h"
#include "console/key_delivery.h"

namespace console {
namespace {

constexpr size_t kLineCapacity = 255;
constexpr int kLineTabWidth = 8;

struct Position {
  int row;
  int column;
};

// The line being read. cells[i] is the screen cell of buffer index i; the last entry is the cell
// after the furthest one the line has reached. Cells move up when the scrolling area scrolls.
struct LineState {
  Console& console;
  std::string buffer;
  std::vector<Position> cells;
  size_t cursor = 0;  // buffer index of the cursor, 0 to buffer.size()
};

size_t reached(const LineState& line) {
  return line.cells.size() - 1;
}

void set_insert_mode(Console& console, bool on) {
  console.insert_mode = on;
  console.screen.cursor_shape = on ? CursorShape::kHalfBlock : CursorShape::kUnderline;
}

void place_cursor(LineState& line) {
  Position position = line.cells[line.cursor];
  line.console.screen.cursor_row = position.row;
  line.console.screen.cursor_column = position.column;
}

// Shows `code` at buffer index `index` (at most one past the furthest cell reached). A new cell
// is written through the character writer's rules: the cursor moves on, wrapping and scrolling.
void put(LineState& line, size_t index, uint8_t code) {
  Screen& screen = line.console.screen;
  if (index < reached(line)) {
    Position position = line.cells[index];
    if (position.row >= 1) screen.at(position.row, position.column) = Cell{code, kNormalAttribute};
    return;
  }
  Position position = line.cells[index];
  screen.cursor_row = position.row;
  screen.cursor_column = position.column;
  screen.at(position.row, position.column) = Cell{code, kNormalAttribute};
  bool scrolls = position.column == kColumns && position.row >= kLastScrollingRow;
  // Code 28 moves on exactly as writing a character does; the code itself is already shown, so
  // a typed code 7 is kept as its glyph instead of sounding and leaving the cell behind.
  write_char(line.console, 28);
  if (scrolls) {
    for (Position& cell : line.cells) {
      if (cell.row <= kLastScrollingRow) --cell.row;
    }
  }
  line.cells.push_back({screen.cursor_row, screen.cursor_column});
}

// Shows the buffer from `from` to its end.
void redraw_from(LineState& line, size_t from) {
  for (size_t i = from; i < line.buffer.size(); ++i) {
    put(line, i, static_cast<uint8_t>(line.buffer[i]));
  }
}

// Blanks the shown text from `from` to the end of the buffer and cuts the buffer there.
void erase_from(LineState& line, size_t from) {
  for (size_t i = from; i < line.buffer.size(); ++i) put(line, i, ' ');
  line.buffer.resize(from);
}

void delete_at(LineState& line, size_t index) {
  line.buffer.erase(index, 1);
  redraw_from(line, index);
  put(line, line.buffer.size(), ' ');
}

// A typed character: replaces or inserts at the cursor; refused when the buffer would overflow.
void type_char(LineState& line, uint8_t code) {
  bool grows = line.console.insert_mode || line.cursor == line.buffer.size();
  if (grows && line.buffer.size() >= kLineCapacity) {
    refusal_sound(line.console);
    return;
  }
  if (line.console.insert_mode) {
    line.buffer.insert(line.buffer.begin() + static_cast<std::ptrdiff_t>(line.cursor),
                       static_cast<char>(code));
    redraw_from(line, line.cursor);
  } else {
    if (line.cursor == line.buffer.size()) {
      line.buffer.push_back(static_cast<char>(code));
    } else {
      line.buffer[line.cursor] = static_cast<char>(code);
    }
    put(line, line.cursor, code);
  }
  ++line.cursor;
}

// Blanks up to the next of columns 8, 16, 24, ..., all or nothing.
void type_tab(LineState& line) {
  int column = line.cells[line.cursor].column;
  size_t count = static_cast<size_t>(kLineTabWidth - column % kLineTabWidth);
  size_t needed = line.console.insert_mode ? line.buffer.size() + count
                                           : std::max(line.buffer.size(), line.cursor + count);
  if (needed > kLineCapacity) {
    refusal_sound(line.console);
    return;
  }
  for (size_t i = 0; i < count; ++i) type_char(line, ' ');
}

enum class Edit { kNone, kLeft, kRight, kEnd, kEraseToEnd, kDelete, kToggleInsert, kRefuse };

// The editing meaning of an extended key.
Edit extended_edit(uint8_t scan_code) {
  switch (scan_code) {
    case scan::kLeft:
      return Edit::kLeft;
    case scan::kRight:
      return Edit::kRight;
    case scan::kEnd:
      return Edit::kEnd;
    case scan::kCtrlEnd:
      return Edit::kEraseToEnd;
    case scan::kDel:
      return Edit::kDelete;
    case scan::kIns:
      return Edit::kToggleInsert;
    default:
      return Edit::kRefuse;
  }
}

// The editing meaning of a control code that has one; kNone for a typed character.
Edit code_edit(uint8_t code) {
  switch (code) {
    case 29:
      return Edit::kLeft;
    case 28:
      return Edit::kRight;
    case 14:
      return Edit::kEnd;
    case 5:
      return Edit::kEraseToEnd;
    case 127:
      return Edit::kDelete;
    case 18:
      return Edit::kToggleInsert;
    case 2:
    case 6:
    case 10:
    case 11:
    case 12:
    case 30:
    case 31:
      return Edit::kRefuse;
    default:
      return Edit::kNone;
  }
}

void apply(LineState& line, Edit edit) {
  Console& console = line.console;
  switch (edit) {
    case Edit::kNone:
      return;
    case Edit::kLeft:
      if (line.cursor > 0) --line.cursor;
      set_insert_mode(console, false);
      return;
    case Edit::kRight:
      if (line.cursor < line.buffer.size()) ++line.cursor;
      set_insert_mode(console, false);
      return;
    case Edit::kEnd:
      line.cursor = line.buffer.size();
      set_insert_mode(console, false);
      return;
    case Edit::kEraseToEnd:
      erase_from(line, line.cursor);
      set_insert_mode(console, false);
      return;
    case Edit::kDelete:
      if (line.cursor < line.buffer.size()) delete_at(line, line.cursor);
      return;
    case Edit::kToggleInsert:
      set_insert_mode(console, !console.insert_mode);
      return;
    case Edit::kRefuse:
      refusal_sound(console);
      return;
  }
}

// Handles one delivered key; true when it was Enter.
bool handle_key(LineState& line, Key key) {
  if (key.extended()) {
    apply(line, extended_edit(key.scan));
    return false;
  }
  switch (key.code) {
    case 13:
      set_insert_mode(line.console, false);
      return true;
    case 3:
      stop_on_break(line.console);  // does not return
    case 27:
      erase_from(line, 0);
      line.cursor = 0;
      set_insert_mode(line.console, false);
      return false;
    case 9:
      type_tab(line);
      return false;
    case 8:
      if (line.cursor > 0) delete_at(line, --line.cursor);
      return false;
    default:
      break;
  }
  Edit edit = code_edit(key.code);
  if (edit == Edit::kNone) {
    type_char(line, key.code);
  } else {
    apply(line, edit);
  }
  return false;
}

}  // namespace

void stop_on_break(Console& console) {
  set_insert_mode(console, false);
  write_char(console, 13);
  write_text(console, "*Break*");
  throw Break{};
}

std::string read_line(Console& console, std::string_view prompt, LineOptions options) {
  write_text(console, prompt);
  if (options.question_mark) write_text(console, "? ");
  set_insert_mode(console, console.insert_mode);
  LineState line{console, {}, {{console.screen.cursor_row, console.screen.cursor_column}}};
  while (true) {
    place_cursor(line);
    show_cursor(console);
    Key key = next_key(console);
    hide_cursor(console);
    if (handle_key(line, key)) break;
  }
  place_cursor(line);
  if (!options.stay) write_line_end(console);
  return line.buffer;
}

}  // namespace console
