// SPDX-License-Identifier: MIT
// The browse's record view: one record whole, one field a row (its number, name, width and
// value; a value wider than its row goes on in the rows below), PgUp and PgDn to the record
// before and after in the view, Up and Down through a record longer than the screen, Esc back.

#include <algorithm>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/keys.h"
#include "manager/screen/browse_view.h"

namespace manager {

namespace {

using namespace browse_screen;

// A field name shorter than this is filled with blanks and a longer one loses its end, so that the
// widths and values after it stay in line.
constexpr int kNameWidth = 14;
constexpr int kValueColumn = 3 + 1 + kNameWidth + 1 + 5 + 1;  // after number, name and width

// Builds every row of the record before anything is drawn, because the caller needs their number
// to know how far it can scroll.
std::vector<std::string> lines_of(Kalidor& k, Browse& b, int position) {
  std::vector<std::string> lines;
  const std::vector<std::string> values = values_at(k.rt, b, position);
  for (int field = 0; field < b.fields.count; ++field) {
    std::string name = b.fields.names[static_cast<size_t>(field)];
    name.resize(kNameWidth, ' ');
    const std::string& value = values[static_cast<size_t>(field)];
    const std::string lead = right_aligned(field + 1, 3) + " " + name + " " +
                             right_aligned(b.fields.widths[static_cast<size_t>(field)], 5) + " ";
    // The lead takes 25 columns of the 79, which leaves 54 for the value: a value of 120
    // characters fills rows of 54, 54 and 12.
    const auto room = static_cast<size_t>(kWidth - kValueColumn);
    size_t at = 0;
    // The test comes last so that an empty value still gets a row with its name and width. A value
    // of exactly 54 characters stops after one row, as `at` is then no longer below its size.
    do {
      lines.push_back((at == 0 ? lead : std::string(lead.size(), ' ')) + value.substr(at, room));
      at += room;
    } while (at < value.size());
  }
  return lines;
}

void draw(Kalidor& k, Browse& b, const BrowseView& view, const std::vector<std::string>& lines,
          int first) {
  const int position = current_position(view);
  std::string title = "RECORD " + std::to_string(position) + " OF " + std::to_string(b.count()) +
                      "  " + b.name.text();
  if (deleted_at(k.rt, b, position)) title += "  MARKED DELETED";
  put_row(k, kTitleRow, title);
  put_row(k, kNamesRow, "  # FIELD          WIDTH VALUE");
  for (int line = 0; line < kRecordRows; ++line) {
    // Rows past the end are written blank, which wipes what a longer record left there.
    const auto at = static_cast<size_t>(first + line);
    put_row(k, kFirstRecordRow + line, at < lines.size() ? lines[at] : "");
  }
  put_row(k, kMessageRow, view.message);
  put_row(k, kHelpRow, "PGUP PGDN RECORD BEFORE, AFTER  UP DOWN MORE FIELDS  ESC TABLE");
}

}  // namespace

void record_view(Kalidor& k, Browse& b, BrowseView& view) {
  if (view.order.empty()) {
    console::beep(k.rt.console);
    return;
  }
  int first = 0;
  for (;;) {
    // The values are read again for each key, since PgUp and PgDn change the current record.
    const std::vector<std::string> lines = lines_of(k, b, current_position(view));
    // With 30 lines and 21 rows the last start is 9; a record that fits the screen gives 0 and
    // can't scroll.
    const int last_first = std::max(static_cast<int>(lines.size()) - kRecordRows, 0);
    // Up and Down change `first` without testing it and rely on this to bring it back into range
    // before the next draw.
    first = std::clamp(first, 0, last_first);
    draw(k, b, view, lines, first);
    // Cleared once drawn, so a message set below is on the screen from the next draw until one
    // more key.
    view.message.clear();
    const std::string key = console::poll_key(k.rt.console);
    if (key == "\x1b") return;
    // The keys handled below come as two bytes, a zero and a scan code.
    if (key.size() != 2 || key[0] != '\0') continue;
    const int count = static_cast<int>(view.order.size());
    switch (static_cast<uint8_t>(key[1])) {
      case console::scan::kPageUp:
      case console::scan::kPageDown: {
        const int step = static_cast<uint8_t>(key[1]) == console::scan::kPageUp ? -1 : 1;
        if (view.row + step < 0 || view.row + step >= count) {
          console::beep(k.rt.console);
          view.message = step < 0 ? "THE FIRST RECORD SHOWN" : "THE LAST RECORD SHOWN";
          break;
        }
        // The step is made in the view's order, so it follows the sorting and skips hidden
        // records. The row belongs to the caller's view: after Esc, the record last shown here is
        // the current one there.
        view.row += step;
        first = 0;
        break;
      }
      case console::scan::kUp:
        --first;
        break;
      case console::scan::kDown:
        ++first;
        break;
      default:
        break;
    }
  }
}

}  // namespace manager
