// SPDX-License-Identifier: MIT
// Fuzz target: VESPRANO's field editor driven by random keys on the record form. The input gives
// the form and the field (byte 1: the number of fields N - 1, mod 42; byte 2: the field k edited,
// mod N; byte 3: its width - 1, mod the widest the form takes; byte 4: flags, 1 numeric field,
// 2 "INSERT ON" left on row 1, 4 a message left in the message area), then the value area's text
// (W bytes, printable; numeric characters in a numeric field), then the keys: a byte 0 and the
// next byte are an extended key, any other byte is that character. Enter and "n" are added at
// the end. At every wait the cursor is shown, in the value area or the column after it (or after
// the quit question); no cell outside the value area changes but the message area, the insert
// indicator and the question on row 24, and those hold only their own texts. The value handed
// back is the value area as it stands and exactly the field's width.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/keys.h"
#include "console/screen.h"
#include "database/field_list.h"
#include "entry/field_editor.h"
#include "entry/form.h"
#include "entry/vesprano.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/scripted_terminal.h"

namespace {

constexpr int kMostFields = 42;
constexpr int kFieldsPerHalf = 21;
constexpr std::string_view kNumeric = "1234567890-.+ ";
constexpr std::string_view kQuitQuestion = "Are you sure you want to quit? (Y/N) ";
constexpr int kQuestionRow = 24;
constexpr int kQuestionColumn = 10;
constexpr int kQuestionCells = 58;  // the blanks that clear the question
constexpr int kIndicatorWidth = 9;

struct Editing {
  int field_count = 1;
  int k = 1;
  int width = 1;
  bool numeric = false;
  bool insert_shown = false;
  bool message_shown = false;
  std::string area;  // the value area's text at entry
  std::vector<console::Key> keys;
};

Editing editing_of(const uint8_t* data, size_t size) {
  Editing e;
  size_t at = 0;
  auto next = [&](uint8_t otherwise) { return at < size ? data[at++] : otherwise; };
  e.field_count = 1 + next(0) % kMostFields;
  e.k = 1 + next(0) % e.field_count;
  const int widest = e.field_count > kFieldsPerHalf ? 26 : 66;
  e.width = 1 + next(0) % widest;
  const uint8_t flags = next(0);
  e.numeric = flags & 1;
  e.insert_shown = flags & 2;
  e.message_shown = flags & 4;
  for (int i = 0; i < e.width; ++i) {
    const uint8_t byte = next(' ');
    e.area.push_back(e.numeric ? kNumeric[byte % kNumeric.size()]
                               : static_cast<char>(32 + byte % 95));
  }
  while (at < size) {
    const uint8_t code = next(0);
    if (code != 0) {
      e.keys.push_back(console::char_key(code));
    } else if (at < size) {
      e.keys.push_back(console::extended_key(next(0)));
    }
  }
  e.keys.push_back(console::char_key(13));
  e.keys.push_back(console::char_key('n'));
  return e;
}

std::string cells(const console::Screen& screen, int row, int column, int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text.push_back(static_cast<char>(screen.at(row, column + i).code));
  return text;
}

std::string padded(std::string_view text, int width) {
  std::string result(text);
  result.resize(static_cast<size_t>(width), ' ');
  return result;
}

// What may change while the field is edited, and what it may show.
struct Places {
  int row = 0;
  int column = 0;
  int width = 0;

  bool in_value_area(int r, int c) const { return r == row && c >= column && c < column + width; }
  static bool in_message_area(int r, int c) {
    return r == entry::form::kMessageRow && c >= entry::form::kMessageColumn &&
           c < entry::form::kMessageColumn + entry::form::kMessageWidth;
  }
  static bool in_indicator(int r, int c) {
    return r == 1 && c >= entry::form::kInsertColumn &&
           c < entry::form::kInsertColumn + kIndicatorWidth;
  }
  static bool in_question(int r, int c) {
    return r == kQuestionRow && c >= kQuestionColumn && c < kQuestionColumn + kQuestionCells;
  }
};

// With `all_rows` false only the rows the editor writes to are compared (a stray write elsewhere
// stays to be found at the end).
void check_screen(const entry::Vesprano& v, const console::Screen& before, const Places& places,
                  bool all_rows) {
  const console::Screen& screen = v.rt.console.screen;
  for (int r = 1; r <= console::kRows; ++r) {
    if (!all_rows && r != 1 && r != places.row && r != kQuestionRow) continue;
    for (int c = 1; c <= console::kColumns; ++c) {
      const console::Cell& cell = screen.at(r, c);
      FUZZ_CHECK(cell.attribute == console::kNormalAttribute, "every cell stays normal");
      if (places.in_value_area(r, c)) {
        FUZZ_CHECK(cell.code >= 32, "the value area holds no control character");
        continue;
      }
      if (Places::in_message_area(r, c) || Places::in_indicator(r, c) ||
          Places::in_question(r, c)) {
        continue;
      }
      FUZZ_CHECK(cell.code == before.at(r, c).code, "no cell outside the editor's places changes");
    }
  }
  const int message_width = entry::form::kMessageWidth;
  const std::string message =
      cells(screen, entry::form::kMessageRow, entry::form::kMessageColumn, message_width);
  FUZZ_CHECK(message == padded("", message_width) ||
                 message == padded("MUST BE NUMERIC", message_width) ||
                 message == padded("TOO LONG", message_width),
             "the message area holds a message or blanks");
  FUZZ_CHECK(v.editor.message_showing == (message != padded("", message_width)),
             "a message shows exactly while the editor knows of it");
  const std::string indicator = cells(screen, 1, entry::form::kInsertColumn, kIndicatorWidth);
  FUZZ_CHECK(indicator == "INSERT ON" || indicator == padded("", kIndicatorWidth),
             "the insert indicator holds INSERT ON or blanks");
  const std::string question =
      cells(screen, kQuestionRow, kQuestionColumn, static_cast<int>(kQuitQuestion.size()));
  FUZZ_CHECK(question == kQuitQuestion || question == padded("", question.size()),
             "row 24 holds the quit question or blanks");
}

void check_waiting(const entry::Vesprano& v, const console::Screen& before, const Places& places,
                   bool numeric) {
  const console::Screen& screen = v.rt.console.screen;
  check_screen(v, before, places, false);
  FUZZ_CHECK(screen.cursor_visible, "the cursor is shown while a key is awaited");
  const bool asking = cells(screen, kQuestionRow, kQuestionColumn,
                            static_cast<int>(kQuitQuestion.size())) == kQuitQuestion;
  if (asking) {
    FUZZ_CHECK(screen.cursor_row == kQuestionRow &&
                   screen.cursor_column == kQuestionColumn + static_cast<int>(kQuitQuestion.size()),
               "the cursor waits after the quit question");
  } else {
    FUZZ_CHECK(screen.cursor_row == places.row && screen.cursor_column >= places.column &&
                   screen.cursor_column <= places.column + places.width,
               "the cursor stays in the value area or the column after it");
  }
  if (numeric) {
    const std::string area = cells(screen, places.row, places.column, places.width);
    FUZZ_CHECK(area.find_first_not_of(kNumeric) == std::string::npos,
               "a numeric field holds only numeric characters");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Editing e = editing_of(data, size);
  testing_support::ScriptedTerminal terminal(e.keys);
  entry::Vesprano v;
  console::start_console(v.rt.console, terminal);
  console::labels_off(v.rt.console);

  std::vector<std::string> names;
  std::vector<int> widths;
  for (int k = 1; k <= e.field_count; ++k) {
    names.push_back("FIELD" + std::to_string(k) + (k == e.k && e.numeric ? "#" : ""));
    widths.push_back(k == e.k ? e.width : 1);
  }
  v.fields = database::make_field_list(names, widths);
  v.status_word = "ADDING";
  v.current_position = 7;
  entry::draw_form(v);
  const Places places{entry::field_row(e.k), entry::value_column(e.k), e.width};
  entry::print_at(v, 0, places.row, places.column, e.area);
  if (e.insert_shown) entry::print_at(v, 0, 1, entry::form::kInsertColumn, "INSERT ON");
  if (e.message_shown) entry::show_message(v, "TOO LONG");
  const console::Screen before = v.rt.console.screen;
  entry::place_cursor(v, 0, places.row, places.column);

  terminal.on_wait = [&](int) { check_waiting(v, before, places, e.numeric); };
  const entry::FieldEdit edit = entry::edit_field(v, e.k);

  check_screen(v, before, places, true);
  const console::Screen& screen = v.rt.console.screen;
  if (edit.reason == entry::ExitReason::kQuit) {
    FUZZ_CHECK(edit.value.empty(), "a quit hands back no value");
    FUZZ_CHECK(screen.cursor_visible, "the cursor stays shown after the quit question");
    return 0;
  }
  FUZZ_CHECK(edit.value.size() == static_cast<size_t>(e.width), "the value is the field's width");
  FUZZ_CHECK(edit.value == cells(screen, places.row, places.column, places.width),
             "the value is what the value area shows");
  FUZZ_CHECK(!screen.cursor_visible, "the cursor is hidden when editing ends");
  return 0;
}
