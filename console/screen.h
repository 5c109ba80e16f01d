// SPDX-License-Identifier: MIT
#pragma once
// The screen model: 25 x 80 cells, the cursor and the label line. No I/O; the terminal
// renderer shows it, tests read it cell by cell.

#include <array>
#include <cstdint>
#include <string>

namespace console {

constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr int kLastScrollingRow = 24;       // rows 1-24 scroll; row 25 never does
constexpr uint8_t kNormalAttribute = 0x07;  // light grey on black

struct Cell {
  uint8_t code = ' ';
  uint8_t attribute = kNormalAttribute;
  bool operator==(const Cell&) const = default;
};

enum class CursorShape { kUnderline, kHalfBlock };

struct Screen {
  std::array<Cell, kRows * kColumns> cells{};
  int cursor_row = 1;     // 1-25
  int cursor_column = 1;  // 1-80
  bool cursor_visible = false;
  CursorShape cursor_shape = CursorShape::kUnderline;
  bool labels_on = false;  // soft-key labels shown on row 25 (closed to the program)

  // The cell at row 1-25, column 1-80 (no range check: callers check).
  Cell& at(int row, int column) { return cells[(row - 1) * kColumns + (column - 1)]; }
  const Cell& at(int row, int column) const { return cells[(row - 1) * kColumns + (column - 1)]; }

  // The 80 character codes of one row as a text (CP437 bytes).
  std::string row_text(int row) const;
};

}  // namespace console
