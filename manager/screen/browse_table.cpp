// SPDX-License-Identifier: MIT
// The browse's table: the records one a row under a row of field names, the position VESPRANO
// shows in the first columns and a "*" beside a deleted record; each column as wide as its field
// up to the room there is, the last one shown cut to what is left, a cut value ending in "»"; the
// current row in reverse video, the current column's name too, the text found bright.

#include <algorithm>
#include <array>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "console/console.h"
#include "manager/operations/steps.h"
#include "manager/screen/browse_view.h"

namespace manager {

namespace {

using namespace browse_screen;

struct Column {
  int field;
  int start;  // screen column of its first cell
  int width;  // cells shown
};

// The columns shown from view.left on; the last one cut to what room is left.
std::vector<Column> columns(const Browse& b, const BrowseView& view) {
  std::vector<Column> shown;
  int room = kRoom;
  int start = kPrefix + 1;
  for (int field = view.left; field < b.fields.count && room > 0; ++field) {
    int wanted = view.widths[static_cast<size_t>(field)];
    if (view.editing && field == view.column) {
      wanted = std::max(wanted, b.fields.widths[static_cast<size_t>(field)]);
    }
    const int width = std::min(wanted, room);
    shown.push_back({field, start, width});
    start += width + 1;
    room -= width + 1;
  }
  return shown;
}

// `value` in `width` cells: cut with "»" in its last cell when what is cut is not all blank.
std::string cells(std::string_view value, int width) {
  const auto w = static_cast<size_t>(width);
  std::string text(value.substr(0, w));
  text.resize(w, ' ');
  if (value.size() > w && value.find_first_not_of(' ', w) != std::string_view::npos) {
    text.back() = static_cast<char>(kCutMark);
  }
  return text;
}

using Row = std::array<console::Cell, kWidth>;

Row row_of(std::string_view text) {
  Row row;
  for (size_t i = 0; i < row.size(); ++i) {
    row[i].code = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
  }
  return row;
}

std::string text_of(const std::vector<Column>& shown, const std::vector<std::string>& values,
                    std::string prefix) {
  std::string text = std::move(prefix);
  for (const Column& column : shown) {
    text += cells(values[static_cast<size_t>(column.field)], column.width) + " ";
  }
  return text;
}

// Writes the cells of `row` on screen row `at` unless it shows them already.
void put_cells(Kalidor& k, int at, const Row& row) {
  console::Screen& screen = k.rt.console.screen;
  bool same = true;
  for (int i = 0; i < kWidth && same; ++i)
    same = screen.at(at, i + 1) == row[static_cast<size_t>(i)];
  if (same) return;
  std::string text;
  for (const console::Cell& cell : row) text.push_back(static_cast<char>(cell.code));
  program::run_step(k.rt, step::kPlaceBrowseRow,
                    [&] { console::move_cursor(k.rt.console, at, 1); });
  console::put_glyphs(k.rt.console, text);
  for (int i = 0; i < kWidth; ++i) {
    console::set_attributes(k.rt.console, at, i + 1, 1, row[static_cast<size_t>(i)].attribute);
  }
}

void paint(Row& row, int column, int count, uint8_t attribute) {
  for (int i = column; i < column + count && i <= kWidth; ++i) {
    row[static_cast<size_t>(i - 1)].attribute = attribute;
  }
}

std::string title(const Browse& b, const BrowseView& view) {
  std::string left = "BROWSE " + b.name.text();
  if (view.sorted_by >= 0) {
    left += "  BY " + b.fields.names[static_cast<size_t>(view.sorted_by)] +
            (view.descending ? " DOWN" : " UP");
  }
  if (view.hide_deleted) {
    left += "  DELETED HIDDEN (" + std::to_string(view.order.size()) + " SHOWN)";
  }
  const std::string where =
      b.count() == 0 ? "NO RECORDS"
      : view.order.empty()
          ? "NONE SHOWN"
          : "RECORD " + std::to_string(current_position(view)) + " OF " + std::to_string(b.count());
  const size_t room = static_cast<size_t>(kWidth) - where.size() - 1;
  if (left.size() > room) left.resize(room);
  left.resize(room, ' ');
  return left + " " + where;
}

// The start of a record's row: the cursor mark, the position right-aligned in four columns, the
// deleted mark, a blank.
std::string record_row_prefix(int position, bool at_cursor, bool deleted) {
  char prefix[24];
  std::snprintf(prefix, sizeof prefix, "%c%4d%c ", at_cursor ? '>' : ' ', position,
                deleted ? '*' : ' ');
  return prefix;
}

}  // namespace

std::string right_aligned(int number, int width) {
  std::string text = std::to_string(number);
  return std::string(static_cast<size_t>(std::max(width - static_cast<int>(text.size()), 0)), ' ') +
         text;
}

int current_position(const BrowseView& view) {
  return view.order.empty() ? 0 : view.order[static_cast<size_t>(view.row)];
}

BrowseView first_view(const Browse& b) {
  BrowseView view;
  for (int field = 0; field < b.fields.count; ++field) {
    const int wanted =
        std::max(b.fields.widths[static_cast<size_t>(field)],
                 static_cast<int>(b.fields.names[static_cast<size_t>(field)].size()));
    view.widths.push_back(std::min(wanted, kRoom));
  }
  view.order.resize(static_cast<size_t>(b.count()));
  std::iota(view.order.begin(), view.order.end(), 1);
  return view;
}

void rebuild_order(Kalidor& k, Browse& b, BrowseView& view) {
  const int kept = current_position(view);
  std::vector<int> order;
  if (view.hide_deleted) read_all(k.rt, b);
  for (int position = 1; position <= b.count(); ++position) {
    if (!view.hide_deleted || !deleted_at(k.rt, b, position)) order.push_back(position);
  }
  if (view.sorted_by >= 0 && view.sorted_by < b.fields.count) {
    order = sorted_by_field(k.rt, b, std::move(order), view.sorted_by, view.descending);
  }
  view.order = std::move(order);
  const auto found = std::find(view.order.begin(), view.order.end(), kept);
  view.row = found != view.order.end() ? static_cast<int>(found - view.order.begin())
                                       : std::min(view.row, static_cast<int>(view.order.size()));
}

void settle(const Browse& b, BrowseView& view) {
  const int count = static_cast<int>(view.order.size());
  view.row = std::clamp(view.row, 0, std::max(count - 1, 0));
  if (view.row < view.top) view.top = view.row;
  if (view.row >= view.top + kRecordRows) view.top = view.row - kRecordRows + 1;
  view.top = std::clamp(view.top, 0, std::max(count - kRecordRows, 0));
  view.column = std::clamp(view.column, 0, b.fields.count - 1);
  if (view.column < view.left) view.left = view.column;
  // Further columns leave the screen until the current one is shown whole (or first).
  for (;;) {
    const std::vector<Column> shown = columns(b, view);
    const auto current = std::find_if(shown.begin(), shown.end(),
                                      [&](const Column& c) { return c.field == view.column; });
    const int wanted = view.widths[static_cast<size_t>(view.column)];
    if (view.left == view.column ||
        (current != shown.end() && current->width >= std::min(wanted, kRoom))) {
      break;
    }
    ++view.left;
  }
}

void put_row(Kalidor& k, int row, std::string text) {
  put_cells(k, row, row_of(text));
}

void draw_table(Kalidor& k, Browse& b, const BrowseView& view) {
  const std::vector<Column> shown = columns(b, view);
  put_row(k, kTitleRow, title(b, view));
  Row names = row_of(text_of(shown, b.fields.names, "     # "));
  for (const Column& column : shown) {
    if (column.field == view.column) paint(names, column.start, column.width, kCurrent);
  }
  put_cells(k, kNamesRow, names);
  // The records of the rows shown are read together, before the first row is drawn.
  const auto shown_count = static_cast<int>(view.order.size());
  const int top = std::clamp(view.top, 0, shown_count);
  const int bottom = std::min(top + kRecordRows, shown_count);
  read_records(k.rt, b, std::vector<int>(view.order.begin() + top, view.order.begin() + bottom));
  for (int line = 0; line < kRecordRows; ++line) {
    const int index = view.top + line;
    if (index >= static_cast<int>(view.order.size())) {
      put_row(k, kFirstRecordRow + line, "");
      continue;
    }
    const int position = view.order[static_cast<size_t>(index)];
    const bool current = index == view.row;
    const std::string prefix = record_row_prefix(position, current, deleted_at(k.rt, b, position));
    Row row = row_of(text_of(shown, values_at(k.rt, b, position), prefix));
    if (current && !view.editing) paint(row, 1, kWidth, kCurrent);
    if (position == view.match_position) {
      for (const Column& column : shown) {
        if (column.field != view.match_field || view.match_offset >= column.width) continue;
        paint(row, column.start + view.match_offset,
              std::min(view.match_length, column.width - view.match_offset), kMatch);
      }
    }
    put_cells(k, kFirstRecordRow + line, row);
  }
  put_row(k, kMessageRow, view.message);
  put_row(k, kHelpRow,
          "ENTER RECORD  # GO  / FIND  S SORT  H DELETED  < > WIDTH  F2 EDIT  F8 MARK  ESC");
  const int cursor_row = kFirstRecordRow + std::max(view.row - view.top, 0);
  program::run_step(k.rt, step::kPlaceBrowseRow,
                    [&] { console::move_cursor(k.rt.console, cursor_row, 1); });
}

}  // namespace manager
