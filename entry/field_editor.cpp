// SPDX-License-Identifier: MIT
// The field editor: the key loop over one value area. The field's text lives only on the screen;
// typing, inserting and deleting move screen characters, and the value is read back at the end.

#include "entry/field_editor.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/keys.h"
#include "entry/fields.h"
#include "entry/form.h"
#include "entry/steps.h"
#include "program/error_trap.h"
#include "program/start_of_run.h"

namespace entry {

namespace {

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;
constexpr std::string_view kNumericCharacters = "1234567890-.+ ";
constexpr std::string_view kInsertOn = "INSERT ON";

// One call's editing state: the value area at row, column..column + width - 1 and the cursor's
// offset p in it (0 to width; width is the column just after the area).
struct Editing {
  int row = 0;
  int column = 0;
  int width = 0;
  bool numeric = false;
  int p = 0;
  bool insert = false;
};

void cursor_back(Vesprano& v, const Editing& e) {
  place_cursor(v, step::kEditorCursor, e.row, e.column + e.p);
}

uint8_t cell(Vesprano& v, const Editing& e, int offset) {
  return program::run_step(v.rt, step::kEditorReadCell, [&] {
    return console::character_at(v.rt.console, e.row, e.column + offset);
  });
}

// A cell moved by insert or delete keeps its byte, a control byte of a stored value included.
void put_cell(Vesprano& v, const Editing& e, int offset, uint8_t code) {
  place_cursor(v, step::kEditorWriteCell, e.row, e.column + offset);
  console::put_glyphs(v.rt.console, std::string(1, static_cast<char>(code)));
}

// Writes `text` at row 1, column `column` with a line end, then puts the cursor back.
void write_on_row_one(Vesprano& v, const Editing& e, int column, std::string_view text) {
  place_cursor(v, step::kEditorRowOne, 1, column);
  console::print_line(v.rt.console, text);
  cursor_back(v, e);
}

void clear_message(Vesprano& v, const Editing& e) {
  v.message_showing = false;
  write_on_row_one(v, e, form::kMessageColumn, std::string(form::kMessageWidth, ' '));
}

void refuse(Vesprano& v, const Editing& e, std::string_view message) {
  write_on_row_one(v, e, form::kMessageColumn, message);
  console::beep(v.rt.console);
  v.message_showing = true;
}

// Every field starts in overwrite mode, so an indicator left by the field before goes.
void clear_stale_insert_indicator(Vesprano& v, const Editing& e) {
  const bool shown = program::run_step(v.rt, step::kEditorReadIndicator, [&] {
    for (size_t i = 0; i < kInsertOn.size(); ++i) {
      if (console::character_at(v.rt.console, 1, form::kInsertColumn + static_cast<int>(i)) !=
          static_cast<uint8_t>(kInsertOn[i])) {
        return false;
      }
    }
    return true;
  });
  if (!shown) return;
  write_on_row_one(v, e, form::kInsertColumn, std::string(kInsertOn.size(), ' '));
}

void toggle_insert(Vesprano& v, Editing& e) {
  e.insert = !e.insert;
  write_on_row_one(v, e, form::kInsertColumn,
                   e.insert ? kInsertOn : std::string(kInsertOn.size(), ' '));
}

// Moves the characters from the cursor on one column right; the last one is lost.
void open_gap(Vesprano& v, const Editing& e) {
  for (int j = e.width - 1; j >= e.p + 1; --j) put_cell(v, e, j, cell(v, e, j - 1));
  cursor_back(v, e);
}

// Moves the characters after the cursor one column left; the last column becomes a blank.
void delete_at_cursor(Vesprano& v, const Editing& e) {
  if (e.p >= e.width) return;
  for (int j = e.p; j <= e.width - 2; ++j) put_cell(v, e, j, cell(v, e, j + 1));
  put_cell(v, e, e.width - 1, ' ');
  cursor_back(v, e);
}

void type_character(Vesprano& v, Editing& e, uint8_t code) {
  if (code < 32) {
    // Printed, a control character would move the cursor and put screen and value out of step.
    console::beep(v.rt.console);
    return;
  }
  if (e.numeric && kNumericCharacters.find(static_cast<char>(code)) == std::string_view::npos) {
    refuse(v, e, "MUST BE NUMERIC");
    return;
  }
  if (e.insert) open_gap(v, e);
  if (e.p == e.width) {
    refuse(v, e, "TOO LONG");
    return;
  }
  console::write_char(v.rt.console, code);
  e.p += 1;
}

void ask_quit(Vesprano& v) {
  console::Console& c = v.rt.console;
  for (;;) {
    v.quit_confirmed = false;
    place_cursor(v, step::kEditorQuitQuestion, form::kPromptRow, form::kPromptColumn);
    console::print_text(c, "Are you sure you want to quit? (Y/N) ");
    const std::string answer = console::read_keys(c, 1);
    place_cursor(v, step::kEditorQuitQuestion, form::kPromptRow, form::kPromptColumn);
    console::print(c, {console::blanks_item(58)});
    const program::Answer given = program::answer_of(answer);
    if (given == program::Answer::kYes) {
      v.quit_confirmed = true;
      return;
    }
    if (given == program::Answer::kNo) {
      place_cursor(v, step::kEditorQuitQuestion, form::kPromptRow, form::kPromptColumn);
      console::print(c, {console::blanks_item(36)});
      return;
    }
    console::beep(c);
  }
}

FieldEdit finish(Vesprano& v, const Editing& e, ExitReason reason) {
  FieldEdit result;
  result.reason = reason;
  for (int j = 0; j < e.width; ++j) result.value.push_back(static_cast<char>(cell(v, e, j)));
  console::hide_cursor(v.rt.console);
  return result;
}

}  // namespace

FieldEdit edit_field(Vesprano& v, int k) {
  console::Console& c = v.rt.console;
  Editing e;
  e.row = console::cursor_row(c);
  e.column = console::cursor_column(c);
  e.width = field_width(v, k);
  e.numeric = numeric_field(v, k);
  console::show_cursor(c);
  clear_stale_insert_indicator(v, e);
  for (;;) {
    std::string key;
    while (key.empty()) key = console::poll_key(c);
    if (key.size() == 1 && static_cast<uint8_t>(key[0]) == kBackspace) {
      key = std::string{'\0', static_cast<char>(console::scan::kLeft)};
    }
    if (v.message_showing) clear_message(v, e);
    if (key.size() == 2) {
      switch (static_cast<uint8_t>(key[1])) {
        case console::scan::kLeft:
          if (e.p >= 1) {
            e.p -= 1;
            cursor_back(v, e);
          } else {
            console::beep(c);
          }
          break;
        case console::scan::kRight:
          if (e.p + 1 <= e.width) {
            e.p += 1;
            cursor_back(v, e);
          } else {
            console::beep(c);
          }
          break;
        case console::scan::kUp:
          return finish(v, e, ExitReason::kPrevious);
        case console::scan::kHome:
          return finish(v, e, ExitReason::kFirst);
        case console::scan::kEnd:
          return finish(v, e, ExitReason::kLast);
        case console::scan::kDown:
          return finish(v, e, ExitReason::kNextDown);
        case console::scan::kF10:
          ask_quit(v);
          return FieldEdit{ExitReason::kQuit, {}};
        case console::scan::kDel:
          delete_at_cursor(v, e);
          break;
        case console::scan::kIns:
          toggle_insert(v, e);
          break;
        case console::scan::kF1:
          return finish(v, e, ExitReason::kCopyField);
        case console::scan::kF2:
          return finish(v, e, ExitReason::kCopyRecord);
        default:
          break;  // other extended keys are ignored
      }
      continue;
    }
    const auto code = static_cast<uint8_t>(key[0]);
    if (code == kEnter) return finish(v, e, ExitReason::kNext);
    if (code == kEsc) return finish(v, e, ExitReason::kFinish);
    type_character(v, e, code);
  }
}

}  // namespace entry
