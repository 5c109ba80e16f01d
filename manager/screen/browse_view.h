// SPDX-License-Identifier: MIT
#pragma once
// The browse screen's own values and the parts it is made of (manager/screen internal): the table
// (browse_table.cpp), the record view (browse_record.cpp), finding and going to a record
// (browse_search.cpp), editing and marking (browse_editing.cpp), and the dialogue that runs them
// (browse.cpp).

#include <cstdint>
#include <string>
#include <vector>

#include "manager/operations/browse.h"
#include "manager/screen/screen.h"

namespace manager {

// Rows and attributes of the browse screen.
namespace browse_screen {
constexpr int kWidth = 79;  // the last column stays empty: nothing written there scrolls
constexpr int kTitleRow = 1;
constexpr int kNamesRow = 2;
constexpr int kFirstRecordRow = 3;
constexpr int kRecordRows = 21;
constexpr int kMessageRow = 24;
constexpr int kHelpRow = 25;
constexpr int kPrefix = 7;               // cursor mark, position (4), deleted mark, blank
constexpr int kRoom = kWidth - kPrefix;  // for the columns
constexpr uint8_t kCurrent = 0x70;       // the current row and the current column's name
constexpr uint8_t kMatch = 0x0F;         // the text found, bright on black
constexpr uint8_t kCutMark = 0xAF;       // », the last cell of a value that goes on
}  // namespace browse_screen

// What the browse shows: the positions in the order of the view, the current one, the columns.
struct BrowseView {
  std::vector<int> order;   // the database's positions shown, in the view's order
  int row = 0;              // index in `order` of the current record
  int top = 0;              // index in `order` of the record on the first record row
  int column = 0;           // the current field (from 0)
  int left = 0;             // the first field shown
  std::vector<int> widths;  // each field's column width
  int sorted_by = -1;       // the field the view is sorted by; -1: the database's order
  bool descending = false;
  bool hide_deleted = false;
  bool editing = false;             // the current field is being edited: shown whole, the row plain
  std::string message;              // on row 24 until the next key
  bool message_of_reading = false;  // it says why a change could not be read yet
  std::string last_search;
  // The text last found: its position, field, first byte and length (position 0: none).
  int match_position = 0;
  int match_field = 0;
  int match_offset = 0;
  int match_length = 0;
};

// The position of the current record (0 when the view holds none).
int current_position(const BrowseView& view);
// The view of a browse just opened: the database's order, each column as wide as its field or
// name, up to the room there is.
BrowseView first_view(const Browse& b);
// Orders and filters the view again (after a change of its order, of the filter or of the
// database), keeping the current record when it is still shown.
void rebuild_order(Kalidor& k, Browse& b, BrowseView& view);
// Keeps the current record and column on the screen.
void settle(const Browse& b, BrowseView& view);

// Draws the table; only rows that changed are written.
void draw_table(Kalidor& k, Browse& b, const BrowseView& view);
// Writes `text` (cut or filled to 79 columns) on `row` in the normal attribute, unless the row
// shows it already; control codes show as their PC glyphs.
void put_row(Kalidor& k, int row, std::string text);
// `number` right-aligned in `width` columns.
std::string right_aligned(int number, int width);

// Enter: the current record one field a row, PgUp and PgDn to the records before and after it in
// the view, until Esc.
void record_view(Kalidor& k, Browse& b, BrowseView& view);

// "/": asks for a text and finds it from the current place on; the view goes to its record and
// column.
void search(Kalidor& k, Browse& b, BrowseView& view);
// "#" or ":": asks for a position and makes that record the current one, or says why not.
void go_to_record(Kalidor& k, Browse& b, BrowseView& view);
// A line typed on row 24 after `prompt` at `column`, the cursor staying there.
std::string ask_on_message_row(Kalidor& k, int column, const std::string& prompt);
// A one-key question on row 24: Y or y true, N, n or Esc false, any other key beeps and asks
// again.
bool asked_yes(Kalidor& k, const std::string& question);

// F2: edits the current field of the current record and saves it after "Are all fields
// correct? (Y/N) ".
void edit_current_field(Kalidor& k, Browse& b, BrowseView& view);
// F8: marks the current record deleted after "MARK RECORD n DELETED? (Y/N) ".
void mark_current_record(Kalidor& k, Browse& b, BrowseView& view);

}  // namespace manager
