// SPDX-License-Identifier: MIT
#pragma once
// Drawing the screen model on a real terminal: the bytes that bring what the terminal shows up to
// date with a new screen, sending only the cells that changed, in one piece the caller writes at
// once. No I/O; the escape sequences of the terminal type come in from outside.

#include <array>
#include <functional>
#include <string>

#include "console/character_set.h"
#include "console/screen.h"

namespace console {

// The terminal type's escape sequences. Empty strings and empty functions: the type lacks it.
struct TerminalSequences {
  std::function<std::string(int row, int column)> move_to;  // from 1; required
  std::function<std::string(int count)> move_right;         // on the row
  std::function<std::string(int count)> move_left;
  std::string move_left_one;
  std::string clear_all;          // and the cursor home
  std::string clear_to_line_end;  // in the normal attribute
  std::string insert_blank;       // one blank at the cursor, the rest of the row moves right
  std::string delete_one;         // at the cursor, the rest of the row moves left
  std::string normal;             // all attributes off
  std::string bold, reverse, blink, invisible;
  std::string show_cursor, hide_cursor;
  std::string underline_cursor, half_block_cursor;  // the cursor's shapes
  bool last_cell_scrolls = false;  // writing row 25, column 80 would scroll the terminal
  // How glyphs are written: in this set where it has them, else with the line-drawing
  // characters (the terminal's for each VT100 letter, 0 where it has none, used between the two
  // strings, which are empty where the terminal has none), else as an ASCII stand-in.
  CharacterSet character_set = CharacterSet::kUtf8;
  std::array<char, 128> line_drawing{};
  std::string enter_line_drawing, exit_line_drawing;
};

// What the terminal shows as far as the program knows: its cells (when known), where its cursor
// stands (0: not known) and the attribute it writes with.
struct ShownScreen {
  bool known = false;  // false: the next frame clears the terminal and draws every cell
  std::array<Cell, kRows * kColumns> cells{};
  int cursor_row = 0;
  int cursor_column = 0;
  int rendition = -1;       // of the attribute last set, -1 not known
  int line_drawing = -1;    // whether the line-drawing characters are on: -1 not known, 0 or 1
  int cursor_visible = -1;  // -1 not known, else 0 or 1
  int cursor_shape = -1;    // -1 not known, else a CursorShape
};

// Appends to `out` what brings the terminal from `shown` to `next` and updates `shown`. Each
// changed row is drawn the cheapest way found: the changed cells (a blank end of the row cleared
// at once), or, when the row's text moved by one cell, the terminal's own insert- or
// delete-character and what is left to mend. The cursor goes where `next` has it, shown or not;
// the shape is sent after the visibility, which may reset it.
void draw_frame(const TerminalSequences& sequences, ShownScreen& shown, const Screen& next,
                std::string& out);

// Appends to `out` a cleared terminal of `rows` x `columns` (smaller than the screen) holding
// `notice`, each of its paragraphs (separated by '\n') word-wrapped from a line of its own, and
// no cursor; the next frame draws every cell again.
void draw_notice(const TerminalSequences& sequences, ShownScreen& shown, int rows, int columns,
                 std::string_view notice, std::string& out);

}  // namespace console
