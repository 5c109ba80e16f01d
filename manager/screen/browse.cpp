// SPDX-License-Identifier: MIT
// F6 BROWSE: the records as a table, one a row, under a row of field names; the position
// VESPRANO shows in the first column, a "*" beside a deleted record; columns cut to fit and
// scrolled sideways; "/" finds a text, F8 marks the record under the cursor deleted, Esc goes back
// to the menu. Only the rows that change are written, so a key sends at most one screen.

#include "manager/operations/browse.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/keys.h"
#include "manager/operations/steps.h"
#include "manager/screen/screen.h"
#include "program/start_of_run.h"

namespace manager {

namespace {

constexpr int kWidth = 79;  // the last column stays empty: nothing written there scrolls
constexpr int kTitleRow = 1;
constexpr int kNamesRow = 2;
constexpr int kFirstRecordRow = 3;
constexpr int kRecordRows = 21;
constexpr int kMessageRow = 24;
constexpr int kHelpRow = 25;
constexpr int kPrefix = 7;         // cursor mark, position (4), deleted mark, blank
constexpr int kWidestColumn = 30;  // a wider field is cut to this
constexpr uint8_t kShiftTab = 15;

struct View {
  int cursor = 1;  // position under the cursor
  int top = 1;     // position on the first record row
  int left = 0;    // the first field shown
  std::string message;
  std::string last_search;
};

struct Column {
  int field;
  int width;
};

// The fields shown from `left` on, each as wide as its value or name (at most 30), the last one
// cut to what room is left.
std::vector<Column> columns(const database::FieldList& fields, int left) {
  std::vector<Column> shown;
  int room = kWidth - kPrefix;
  for (int field = left; field < fields.count && room > 0; ++field) {
    const int wanted =
        std::min(std::max(fields.widths[field], static_cast<int>(fields.names[field].size())),
                 kWidestColumn);
    const int width = std::min(wanted, room);
    shown.push_back({field, width});
    room -= width + 1;
  }
  return shown;
}

// A value cut or filled to `width` cells, one byte a cell.
std::string cells(std::string_view value, int width) {
  std::string text(value.substr(0, static_cast<size_t>(width)));
  text.resize(static_cast<size_t>(width), ' ');
  return text;
}

std::string row_of(const std::vector<Column>& shown, const std::vector<std::string>& values,
                   std::string prefix) {
  std::string text = std::move(prefix);
  for (const Column& column : shown) {
    text += cells(values[static_cast<size_t>(column.field)], column.width) + " ";
  }
  return text;
}

// Writes `text` (cut or filled to 79 columns) on `row` unless the row shows it already; control
// codes stored in a value show as their PC glyphs, and none of them acts.
void put_row(Kalidor& k, int row, std::string text) {
  text.resize(kWidth, ' ');
  if (k.rt.console.screen.row_text(row).substr(0, kWidth) == text) return;
  program::run_step(k.rt, step::kPlaceBrowseRow,
                    [&] { console::move_cursor(k.rt.console, row, 1); });
  console::put_glyphs(k.rt.console, text);
}

// The start of a record's row: the cursor mark, the position right-aligned in four columns,
// the deleted mark, a blank.
std::string record_row_prefix(int position, bool at_cursor, bool deleted) {
  char prefix[24];
  std::snprintf(prefix, sizeof prefix, "%c%4d%c ", at_cursor ? '>' : ' ', position,
                deleted ? '*' : ' ');
  return prefix;
}

void draw(Kalidor& k, Browse& b, const View& view) {
  const std::vector<Column> shown = columns(b.fields, view.left);
  std::string title = "BROWSE " + b.name.text();
  const std::string where =
      b.count() == 0 ? "NO RECORDS"
                     : "RECORD " + std::to_string(view.cursor) + " OF " + std::to_string(b.count());
  title.resize(static_cast<size_t>(kWidth - static_cast<int>(where.size())), ' ');
  put_row(k, kTitleRow, title + where);
  put_row(k, kNamesRow, row_of(shown, b.fields.names, "     # "));
  for (int row = 0; row < kRecordRows; ++row) {
    const int position = view.top + row;
    if (position > b.count()) {
      put_row(k, kFirstRecordRow + row, "");
      continue;
    }
    const std::string prefix =
        record_row_prefix(position, position == view.cursor, deleted_at(k.rt, b, position));
    put_row(k, kFirstRecordRow + row, row_of(shown, values_at(k.rt, b, position), prefix));
  }
  put_row(k, kMessageRow, view.message);
  put_row(k, kHelpRow,
          "ARROWS PGUP PGDN HOME END MOVE  TAB COLUMNS  / FIND  F8 MARK DELETED  ESC MENU");
  const int cursor_row =
      b.count() == 0 ? kFirstRecordRow : kFirstRecordRow + view.cursor - view.top;
  program::run_step(k.rt, step::kPlaceBrowseRow,
                    [&] { console::move_cursor(k.rt.console, cursor_row, 1); });
}

// Keeps the cursor on a record and on the screen.
void settle(View& view, int count) {
  view.cursor = std::clamp(view.cursor, 1, std::max(count, 1));
  if (view.cursor < view.top) view.top = view.cursor;
  if (view.cursor >= view.top + kRecordRows) view.top = view.cursor - kRecordRows + 1;
  view.top = std::clamp(view.top, 1, std::max(count - kRecordRows + 1, 1));
}

// A line typed on the message row, the cursor staying there.
std::string ask(Kalidor& k, const std::string& prompt) {
  put_row(k, kMessageRow, "");
  program::run_step(k.rt, step::kPlaceBrowseRow,
                    [&] { console::move_cursor(k.rt.console, kMessageRow, 1); });
  return console::read_line(k.rt.console, prompt, {.stay = true});
}

void search(Kalidor& k, Browse& b, View& view) {
  std::string text = ask(k, "FIND: ");
  if (text.empty()) text = view.last_search;  // "/" and Enter: the same text again
  if (text.empty()) return;
  view.last_search = text;
  const int found = find_text(k.rt, b, view.cursor, text);
  if (found == 0) {
    view.message = "NOT FOUND: " + text;
    console::beep(k.rt.console);
    return;
  }
  view.cursor = found;
}

void mark(Kalidor& k, Browse& b, View& view) {
  if (b.count() == 0) {
    console::beep(k.rt.console);
    return;
  }
  const std::string question = "MARK RECORD " + std::to_string(view.cursor) + " DELETED? (Y/N) ";
  for (;;) {
    put_row(k, kMessageRow, question);
    program::run_step(k.rt, step::kPlaceBrowseRow, [&] {
      console::move_cursor(k.rt.console, kMessageRow, static_cast<int>(question.size()) + 1);
    });
    const program::Answer answer = program::answer_of(console::read_keys(k.rt.console, 1));
    if (answer == program::Answer::kNo) return;
    if (answer == program::Answer::kYes) break;
    console::beep(k.rt.console);
  }
  const int position = view.cursor;
  if (attempt(k, "CAN'T MARK RECORD " + std::to_string(position) + " OF " + b.name.text(),
              [&] { mark_deleted_at(k.rt, b, position); })) {
    view.message = "RECORD " + std::to_string(position) + " IS MARKED DELETED";
  } else {
    console::clear_screen(k.rt.console);  // the refusal was shown; the table comes back whole
  }
}

}  // namespace

void browse_dialogue(Kalidor& k) {
  std::unique_ptr<Browse> opened;
  if (!attempt(k, "CAN'T BROWSE " + k.database.text(),
               [&] { opened = open_browse(k.rt, k.database); })) {
    return;
  }
  Browse& b = *opened;
  console::clear_screen(k.rt.console);
  View view;
  for (;;) {
    settle(view, b.count());
    draw(k, b, view);
    view.message.clear();
    const std::string key = console::poll_key(k.rt.console);
    if (key == "\x1b") return;
    if (key == "/") {
      search(k, b, view);
    } else if (key == "\t") {
      view.left = std::min(view.left + 1, b.fields.count - 1);
    } else if (key.size() == 2 && key[0] == '\0') {
      switch (static_cast<uint8_t>(key[1])) {
        case console::scan::kUp:
          --view.cursor;
          break;
        case console::scan::kDown:
          ++view.cursor;
          break;
        case console::scan::kPageUp:
          view.cursor -= kRecordRows;
          view.top -= kRecordRows;
          break;
        case console::scan::kPageDown:
          view.cursor += kRecordRows;
          view.top += kRecordRows;
          break;
        case console::scan::kHome:
        case console::scan::kCtrlHome:
          view.cursor = 1;
          break;
        case console::scan::kEnd:
        case console::scan::kCtrlEnd:
          view.cursor = b.count();
          break;
        case console::scan::kCtrlRight:
          view.left = std::min(view.left + 1, b.fields.count - 1);
          break;
        case console::scan::kCtrlLeft:
        case kShiftTab:
          view.left = std::max(view.left - 1, 0);
          break;
        case kF8:
          mark(k, b, view);
          break;
        default:
          break;
      }
    }
  }
}

}  // namespace manager
