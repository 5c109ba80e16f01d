// SPDX-License-Identifier: MIT
#include "console/tty_drawing.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "console/cp437.h"
#include "console/word_wrap.h"

namespace console {
namespace {

using Row = std::array<Cell, kColumns>;

// What a terminal can show of a PC attribute byte: bright foreground bold, any background
// reverse, the blink bit blink, black on black invisible.
enum Rendition : int { kPlain = 0, kBold = 1, kReverse = 2, kBlink = 4, kInvisible = 8 };

int rendition_of(uint8_t attribute) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  if (foreground == 0 && background == 0) return kInvisible;
  int rendition = kPlain;
  if (background != 0) rendition |= kReverse;
  if (foreground & 0x08) rendition |= kBold;
  if (attribute & 0x80) rendition |= kBlink;
  return rendition;
}

const Cell kBlank{' ', kNormalAttribute};

// Whether the two cells look alike on the terminal. Equal codes and attributes, as most cells
// compared are, look alike without a look at the glyphs.
bool looks_same(const Cell& a, const Cell& b) {
  return (a.code == b.code || cp437_to_unicode(a.code) == cp437_to_unicode(b.code)) &&
         (a.attribute == b.attribute || rendition_of(a.attribute) == rendition_of(b.attribute));
}

// The bytes that show a PC glyph on the terminal, and whether they are line-drawing characters.
struct Glyph {
  std::array<char, 3> bytes{};
  uint8_t size = 0;
  bool line_drawing = false;
};

Glyph glyph_of(const TerminalSequences& s, uint8_t code) {
  const char32_t c = cp437_to_unicode(code);
  Glyph glyph;
  auto add = [&](unsigned byte) { glyph.bytes[glyph.size++] = static_cast<char>(byte); };
  if (s.character_set == CharacterSet::kUtf8) {
    if (c < 0x80) {
      add(c);
    } else if (c < 0x800) {
      add(0xC0 | (c >> 6));
      add(0x80 | (c & 0x3F));
    } else {
      add(0xE0 | (c >> 12));
      add(0x80 | ((c >> 6) & 0x3F));
      add(0x80 | (c & 0x3F));
    }
    return glyph;
  }
  if (const uint8_t byte = byte_in_set(s.character_set, c); byte != 0) {
    add(byte);
    return glyph;
  }
  const char letter = line_drawing_of(c);
  if (letter != 0 && !s.enter_line_drawing.empty() &&
      s.line_drawing[static_cast<unsigned char>(letter)] != 0) {
    add(static_cast<unsigned char>(s.line_drawing[static_cast<unsigned char>(letter)]));
    glyph.line_drawing = true;
    return glyph;
  }
  add(static_cast<unsigned char>(ascii_stand_in(code)));
  return glyph;
}

// One way of drawing a row, worked out on its own copy of what the terminal shows.
struct RowDraw {
  Row cells;
  int cursor_row;
  int cursor_column;
  int rendition;
  int line_drawing;
  std::string out;
};

// Whether the line-drawing characters are on as `glyph` needs them (always, where the terminal's
// are not used).
bool line_drawing_as_needed(const TerminalSequences& s, const RowDraw& d, const Glyph& glyph) {
  if (glyph.line_drawing) return d.line_drawing == 1;
  return s.enter_line_drawing.empty() || d.line_drawing == 0;
}

void write_glyph(const TerminalSequences& s, RowDraw& d, const Glyph& glyph) {
  if (!line_drawing_as_needed(s, d, glyph)) {
    d.out += glyph.line_drawing ? s.enter_line_drawing : s.exit_line_drawing;
    d.line_drawing = glyph.line_drawing ? 1 : 0;
  }
  d.out.append(glyph.bytes.data(), glyph.size);
}

void set_rendition(const TerminalSequences& s, RowDraw& d, int rendition) {
  if (d.rendition == rendition) return;
  d.out += s.normal;
  if (!s.enter_line_drawing.empty()) d.line_drawing = -1;  // the attributes off may end it
  if (rendition & kBold) d.out += s.bold;
  if (rendition & kReverse) d.out += s.reverse;
  if (rendition & kBlink) d.out += s.blink;
  if (rendition & kInvisible) d.out += s.invisible;
  d.rendition = rendition;
}

// The cheapest way found from where the cursor is to `column` on its own row: rewriting the
// cells in between (when they already show what `target` has, in the current rendition) or a
// move to the right or left; nothing when none is shorter than `limit` bytes.
std::optional<std::string> move_on_row(const TerminalSequences& s, const RowDraw& d, int column,
                                       const Row& target, size_t limit) {
  std::optional<std::string> best;
  auto offer = [&](std::string candidate) {
    if (candidate.size() < limit && (!best || candidate.size() < best->size())) {
      best = std::move(candidate);
    }
  };
  const int from = d.cursor_column;
  if (column > from) {
    std::string rewrite;
    bool can_rewrite = true;
    for (int c = from; c < column && can_rewrite; ++c) {
      const Cell& cell = d.cells[c - 1];
      const Glyph glyph = glyph_of(s, cell.code);
      can_rewrite = looks_same(cell, target[c - 1]) &&
                    rendition_of(cell.attribute) == d.rendition &&
                    line_drawing_as_needed(s, d, glyph) && rewrite.size() < limit;
      if (can_rewrite) rewrite.append(glyph.bytes.data(), glyph.size);
    }
    if (can_rewrite) offer(rewrite);
    if (s.move_right) offer(s.move_right(column - from));
  } else {
    if (!s.move_left_one.empty() && (from - column) * s.move_left_one.size() < limit) {
      std::string steps;
      for (int i = column; i < from; ++i) steps += s.move_left_one;
      offer(steps);
    }
    if (s.move_left) offer(s.move_left(from - column));
  }
  return best;
}

void go_to(const TerminalSequences& s, RowDraw& d, int row, int column, const Row& target) {
  if (d.cursor_row == row && d.cursor_column == column) return;
  std::string move = s.move_to(row, column);
  if (d.cursor_row == row && d.cursor_column > 0) {
    std::optional<std::string> on_row = move_on_row(s, d, column, target, move.size());
    if (on_row) move = std::move(*on_row);
  }
  d.out += move;
  d.cursor_row = row;
  d.cursor_column = column;
}

void put(const TerminalSequences& s, RowDraw& d, int row, int column, const Row& target) {
  go_to(s, d, row, column, target);
  const Cell& cell = target[column - 1];
  set_rendition(s, d, rendition_of(cell.attribute));
  write_glyph(s, d, glyph_of(s, cell.code));
  d.cells[column - 1] = cell;
  if (column == kColumns) {  // at the margin the terminals differ: not known
    d.cursor_row = 0;
    d.cursor_column = 0;
  } else {
    d.cursor_column = column + 1;
  }
}

// Draws the cells of `row` that differ from `target`; a row end that is to be blank and holds
// enough that differs is cleared at once.
void draw_changes(const TerminalSequences& s, RowDraw& d, int row, const Row& target) {
  const int last_drawn = row == kRows && s.last_cell_scrolls ? kColumns - 1 : kColumns;
  int last_text = 0;  // the last column of `target` that is no plain blank
  for (int c = 1; c <= kColumns; ++c) {
    if (!looks_same(target[c - 1], kBlank)) last_text = c;
  }
  int clear_from = 0;
  if (!s.clear_to_line_end.empty()) {
    int differing = 0;
    for (int c = kColumns; c > last_text; --c) {
      if (!looks_same(d.cells[c - 1], target[c - 1])) {
        clear_from = c;
        ++differing;
      }
    }
    if (static_cast<size_t>(differing) <= s.clear_to_line_end.size()) clear_from = 0;
  }
  const int limit = clear_from > 0 ? last_text : last_drawn;
  for (int c = 1; c <= limit; ++c) {
    if (!looks_same(d.cells[c - 1], target[c - 1])) put(s, d, row, c, target);
  }
  if (clear_from > 0) {
    go_to(s, d, row, clear_from, target);
    set_rendition(s, d, kPlain);
    d.out += s.clear_to_line_end;
    for (int c = clear_from; c <= kColumns; ++c) d.cells[c - 1] = kBlank;
  }
}

// The row drawn the cheapest way, counting the move to the cursor's place (`cursor_column`, 0
// when the cursor stands on another row) after it: its changed cells, or the terminal's insert-
// or delete-character at the first change when the text between the first and the last change
// has moved by one cell, and then what still differs.
void draw_row(const TerminalSequences& s, RowDraw& d, int row, const Row& target,
              int cursor_column) {
  if (d.cells == target) return;  // the same bytes: most rows of most frames
  int first = 0;
  int last = 0;
  for (int c = 1; c <= kColumns; ++c) {
    if (looks_same(d.cells[c - 1], target[c - 1])) continue;
    if (first == 0) first = c;
    last = c;
  }
  if (first == 0) return;
  std::vector<RowDraw> ways;
  ways.push_back(d);
  draw_changes(s, ways.back(), row, target);
  if (first < last) {
    bool moved_right = !s.insert_blank.empty();
    bool moved_left = !s.delete_one.empty();
    for (int c = first; c < last; ++c) {
      moved_right = moved_right && looks_same(target[c], d.cells[c - 1]);
      moved_left = moved_left && looks_same(target[c - 1], d.cells[c]);
    }
    if (moved_right) {
      RowDraw way = d;
      go_to(s, way, row, first, target);
      way.out += s.insert_blank;
      std::copy_backward(way.cells.begin() + first - 1, way.cells.end() - 1, way.cells.end());
      // The inserted blank is in whatever attribute is set: it is written over at once.
      put(s, way, row, first, target);
      draw_changes(s, way, row, target);
      ways.push_back(std::move(way));
    }
    if (moved_left) {
      RowDraw way = d;
      go_to(s, way, row, first, target);
      set_rendition(s, way, kPlain);
      way.out += s.delete_one;
      std::copy(way.cells.begin() + first, way.cells.end(), way.cells.begin() + first - 1);
      way.cells[kColumns - 1] = kBlank;
      draw_changes(s, way, row, target);
      ways.push_back(std::move(way));
    }
  }
  auto cost = [&](const RowDraw& way) {
    if (cursor_column == 0) return way.out.size();
    RowDraw moved = way;
    go_to(s, moved, row, cursor_column, target);
    return moved.out.size();
  };
  d = *std::min_element(ways.begin(), ways.end(),
                        [&](const RowDraw& a, const RowDraw& b) { return cost(a) < cost(b); });
}

Row row_of(const std::array<Cell, kRows * kColumns>& cells, int row) {
  Row result;
  std::copy_n(cells.begin() + (row - 1) * kColumns, kColumns, result.begin());
  return result;
}

}  // namespace

void draw_frame(const TerminalSequences& sequences, ShownScreen& shown, const Screen& next,
                std::string& out) {
  if (!next.cursor_visible && shown.cursor_visible != 0) {
    out += sequences.hide_cursor;
    shown.cursor_visible = 0;
  }
  if (!shown.known) {
    out += sequences.normal;
    out += sequences.clear_all;
    shown.cells.fill(kBlank);
    shown.cursor_row = 1;
    shown.cursor_column = 1;
    shown.rendition = kPlain;
    if (!sequences.enter_line_drawing.empty()) shown.line_drawing = -1;
    shown.known = true;
  }
  for (int row = 1; row <= kRows; ++row) {
    const Row target = row_of(next.cells, row);
    RowDraw draw{row_of(shown.cells, row), shown.cursor_row,   shown.cursor_column,
                 shown.rendition,          shown.line_drawing, {}};
    draw_row(sequences, draw, row, target, row == next.cursor_row ? next.cursor_column : 0);
    if (draw.out.empty()) continue;
    out += draw.out;
    std::copy(draw.cells.begin(), draw.cells.end(), shown.cells.begin() + (row - 1) * kColumns);
    shown.cursor_row = draw.cursor_row;
    shown.cursor_column = draw.cursor_column;
    shown.rendition = draw.rendition;
    shown.line_drawing = draw.line_drawing;
  }
  // The cursor goes where the screen has it even while it is hidden: what the program leaves on
  // the terminal, and a reader of the terminal's state, find it there.
  const Row cursor_row = row_of(shown.cells, next.cursor_row);
  RowDraw move{cursor_row,      shown.cursor_row,   shown.cursor_column,
               shown.rendition, shown.line_drawing, {}};
  go_to(sequences, move, next.cursor_row, next.cursor_column, cursor_row);
  out += move.out;
  shown.cursor_row = move.cursor_row;
  shown.cursor_column = move.cursor_column;
  if (!next.cursor_visible) return;
  if (shown.cursor_visible != 1) {
    out += sequences.show_cursor;
    shown.cursor_visible = 1;
    shown.cursor_shape = -1;  // showing may reset the shape (the Linux console's does)
  }
  if (shown.cursor_shape != static_cast<int>(next.cursor_shape)) {
    out += next.cursor_shape == CursorShape::kUnderline ? sequences.underline_cursor
                                                        : sequences.half_block_cursor;
    shown.cursor_shape = static_cast<int>(next.cursor_shape);
  }
}

void draw_notice(const TerminalSequences& sequences, ShownScreen& shown, int rows, int columns,
                 std::string_view notice, std::string& out) {
  out += sequences.normal;
  out += sequences.exit_line_drawing;
  out += sequences.clear_all;
  if (shown.cursor_visible != 0) out += sequences.hide_cursor;
  std::vector<std::string> lines;
  for (size_t start = 0; start <= notice.size();) {
    const size_t end = std::min(notice.find('\n', start), notice.size());
    for (std::string& line : wrap_words(notice.substr(start, end - start), columns)) {
      lines.push_back(std::move(line));
    }
    start = end + 1;
  }
  for (int row = 0; row < rows && row < static_cast<int>(lines.size()); ++row) {
    out += sequences.move_to(row + 1, 1);
    out += lines[static_cast<size_t>(row)];
  }
  shown = ShownScreen{};
  shown.cursor_visible = 0;
  shown.rendition = kPlain;
  shown.line_drawing = 0;
}

}  // namespace console
