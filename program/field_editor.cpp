// SPDX-License-Identifier: MIT
// The field editor: the key loop over one value area. The field's text lives only on the screen;
// typing, inserting and deleting move screen characters, and the value is read back at the end.

#include "program/field_editor.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/keys.h"
#include "program/error_trap.h"
#include "program/start_of_run.h"

namespace program {

namespace {

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;
constexpr std::string_view kNumericCharacters = "1234567890-.+ ";
constexpr std::string_view kInsertOn = "INSERT ON";

// One call's editing state: the value area at row, column..column + width - 1 and the cursor's
// offset p in it (0 to width; width is the column just after the area).
struct Editing {
  Runtime& rt;
  EditorState& state;
  const EditorPlaces& places;
  const EditorSteps& steps;
  int row = 0;
  int column = 0;
  int width = 0;
  bool numeric = false;
  int p = 0;
  bool insert = false;
};

void place(const Editing& e, int step, int row, int column) {
  run_step(e.rt, step, [&] { console::move_cursor(e.rt.console, row, column); });
}

void cursor_back(const Editing& e) {
  place(e, e.steps.cursor, e.row, e.column + e.p);
}

uint8_t cell(const Editing& e, int offset) {
  return run_step(e.rt, e.steps.read_cell,
                  [&] { return console::character_at(e.rt.console, e.row, e.column + offset); });
}

// A cell moved by insert or delete keeps its byte, a control byte of a stored value included.
void put_cell(const Editing& e, int offset, uint8_t code) {
  place(e, e.steps.write_cell, e.row, e.column + offset);
  console::put_glyphs(e.rt.console, std::string(1, static_cast<char>(code)));
}

// Writes `text` at `row`, `column`, then puts the cursor back.
void write_beside(const Editing& e, int row, int column, std::string_view text) {
  place(e, e.steps.message, row, column);
  console::print_text(e.rt.console, text);
  cursor_back(e);
}

void clear_message(const Editing& e) {
  e.state.message_showing = false;
  write_beside(e, e.places.message_row, e.places.message_column,
               std::string(static_cast<size_t>(e.places.message_width), ' '));
}

void refuse(const Editing& e, std::string_view message) {
  write_beside(e, e.places.message_row, e.places.message_column, message);
  console::beep(e.rt.console);
  e.state.message_showing = true;
}

// Every field starts in overwrite mode, so an indicator left by the field before goes.
void clear_stale_insert_indicator(const Editing& e) {
  const bool shown = run_step(e.rt, e.steps.read_indicator, [&] {
    for (size_t i = 0; i < kInsertOn.size(); ++i) {
      if (console::character_at(e.rt.console, e.places.insert_row,
                                e.places.insert_column + static_cast<int>(i)) !=
          static_cast<uint8_t>(kInsertOn[i])) {
        return false;
      }
    }
    return true;
  });
  if (!shown) return;
  write_beside(e, e.places.insert_row, e.places.insert_column, std::string(kInsertOn.size(), ' '));
}

void toggle_insert(Editing& e) {
  e.insert = !e.insert;
  write_beside(e, e.places.insert_row, e.places.insert_column,
               e.insert ? kInsertOn : std::string(kInsertOn.size(), ' '));
}

// Moves the characters from the cursor on one column right; the last one is lost.
void open_gap(const Editing& e) {
  for (int j = e.width - 1; j >= e.p + 1; --j) put_cell(e, j, cell(e, j - 1));
  cursor_back(e);
}

// Moves the characters after the cursor one column left; the last column becomes a blank.
void delete_at_cursor(const Editing& e) {
  if (e.p >= e.width) return;
  for (int j = e.p; j <= e.width - 2; ++j) put_cell(e, j, cell(e, j + 1));
  put_cell(e, e.width - 1, ' ');
  cursor_back(e);
}

void type_character(Editing& e, uint8_t code) {
  if (code < 32) {
    // Printed, a control character would move the cursor and put screen and value out of step.
    console::beep(e.rt.console);
    return;
  }
  if (e.numeric && kNumericCharacters.find(static_cast<char>(code)) == std::string_view::npos) {
    refuse(e, "MUST BE NUMERIC");
    return;
  }
  if (e.insert) open_gap(e);
  if (e.p == e.width) {
    refuse(e, "TOO LONG");
    return;
  }
  console::write_char(e.rt.console, code);
  e.p += 1;
}

void ask_quit(const Editing& e) {
  console::Console& c = e.rt.console;
  for (;;) {
    e.state.quit_confirmed = false;
    place(e, e.steps.quit_question, e.places.prompt_row, e.places.prompt_column);
    console::print_text(c, "Are you sure you want to quit? (Y/N) ");
    const std::string answer = console::read_keys(c, 1);
    place(e, e.steps.quit_question, e.places.prompt_row, e.places.prompt_column);
    console::print(c, {console::blanks_item(58)});
    const Answer given = answer == "\x1b" && e.places.esc_quits ? Answer::kYes : answer_of(answer);
    if (given == Answer::kYes) {
      e.state.quit_confirmed = true;
      return;
    }
    if (given == Answer::kNo) {
      place(e, e.steps.quit_question, e.places.prompt_row, e.places.prompt_column);
      console::print(c, {console::blanks_item(36)});
      return;
    }
    console::beep(c);
  }
}

FieldEdit finish(const Editing& e, ExitReason reason) {
  FieldEdit result;
  result.reason = reason;
  for (int j = 0; j < e.width; ++j) result.value.push_back(static_cast<char>(cell(e, j)));
  console::hide_cursor(e.rt.console);
  return result;
}

}  // namespace

FieldEdit edit_field(Runtime& rt, EditorState& state, const EditedField& field,
                     const EditorPlaces& places, const EditorSteps& steps) {
  console::Console& c = rt.console;
  Editing e{rt, state, places, steps};
  e.row = console::cursor_row(c);
  e.column = console::cursor_column(c);
  e.width = field.width;
  e.numeric = field.numeric;
  console::show_cursor(c);
  clear_stale_insert_indicator(e);
  for (;;) {
    std::string key;
    while (key.empty()) key = console::poll_key(c);
    if (key.size() == 1 && static_cast<uint8_t>(key[0]) == kBackspace) {
      key = std::string{'\0', static_cast<char>(console::scan::kLeft)};
    }
    if (state.message_showing) clear_message(e);
    if (key.size() == 2) {
      switch (static_cast<uint8_t>(key[1])) {
        case console::scan::kLeft:
          if (e.p >= 1) {
            e.p -= 1;
            cursor_back(e);
          } else {
            console::beep(c);
          }
          break;
        case console::scan::kRight:
          if (e.p + 1 <= e.width) {
            e.p += 1;
            cursor_back(e);
          } else {
            console::beep(c);
          }
          break;
        case console::scan::kUp:
          return finish(e, ExitReason::kPrevious);
        case console::scan::kHome:
          return finish(e, ExitReason::kFirst);
        case console::scan::kEnd:
          return finish(e, ExitReason::kLast);
        case console::scan::kDown:
          return finish(e, ExitReason::kNextDown);
        case console::scan::kF10:
          ask_quit(e);
          return FieldEdit{ExitReason::kQuit, {}};
        case console::scan::kDel:
          delete_at_cursor(e);
          break;
        case console::scan::kIns:
          toggle_insert(e);
          break;
        case console::scan::kF1:
          return finish(e, ExitReason::kCopyField);
        case console::scan::kF2:
          return finish(e, ExitReason::kCopyRecord);
        default:
          break;  // other extended keys are ignored
      }
      continue;
    }
    const auto code = static_cast<uint8_t>(key[0]);
    if (code == kEnter) return finish(e, ExitReason::kNext);
    if (code == kEsc) return finish(e, ExitReason::kFinish);
    type_character(e, code);
  }
}

}  // namespace program
