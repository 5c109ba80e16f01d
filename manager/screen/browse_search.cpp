// SPDX-License-Identifier: MIT
// Finding in the browse: "/" and a text (Enter alone: the same text again) finds the next place a
// value holds it, letters of either case alike, and the view goes to its record and column; "#"
// or ":" and a position goes to that record. What cannot be done is said on row 24.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "console/console.h"
#include "files/numbers.h"
#include "manager/operations/cp437_text.h"
#include "manager/operations/steps.h"
#include "manager/screen/browse_view.h"
#include "program/start_of_run.h"

namespace manager {

namespace {

using namespace browse_screen;

// How a control character is named to the user: ^A for 1, ^? for 127.
std::string control_name(unsigned char code) {
  return std::string("^") + static_cast<char>(code == 127 ? '?' : code + '@');
}

}  // namespace

std::string ask_on_message_row(Kalidor& k, int column, const std::string& prompt) {
  put_row(k, kMessageRow, "");
  program::run_step(k.rt, step::kPlaceBrowseRow,
                    [&] { console::move_cursor(k.rt.console, kMessageRow, column); });
  return console::read_line(k.rt.console, prompt, {.stay = true});
}

bool asked_yes(Kalidor& k, const std::string& question) {
  for (;;) {
    put_row(k, kMessageRow, question);
    program::run_step(k.rt, step::kPlaceBrowseRow, [&] {
      console::move_cursor(k.rt.console, kMessageRow, static_cast<int>(question.size()) + 1);
    });
    const std::string answer = console::read_keys(k.rt.console, 1);
    put_row(k, kMessageRow, "");
    if (answer == "\x1b") return false;
    const program::Answer given = program::answer_of(answer);
    if (given != program::Answer::kNeither) return given == program::Answer::kYes;
    console::beep(k.rt.console);
  }
}

void search(Kalidor& k, Browse& b, BrowseView& view) {
  console::take_refused_character(k.rt.console);  // one typed before the question is not its
  std::string text = ask_on_message_row(k, 1, "FIND: ");
  if (const char32_t refused = console::take_refused_character(k.rt.console); refused != 0) {
    // The terminal rang for it and left it out of the line: searched for without it, the text
    // would find what was not asked for.
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(refused));
    view.message =
        std::string("THE SEARCH CAN'T TAKE ") + code + " (NO PC FORM): NOTHING WAS SEARCHED";
    return;
  }
  if (text.empty()) text = view.last_search;  // "/" and Enter: the same text again
  if (text.empty()) return;
  const auto control = std::find_if(text.begin(), text.end(), [](char c) {
    return is_control_code(static_cast<unsigned char>(c));
  });
  if (control != text.end()) {
    // No value the browse can show is looked for with a key such as Tab or Ctrl-A: it is said,
    // not left out of the text.
    view.message = "THE SEARCH CAN'T TAKE THE CONTROL CHARACTER " +
                   control_name(static_cast<unsigned char>(*control));
    console::beep(k.rt.console);
    return;
  }
  const bool again = text == view.last_search && view.match_position == current_position(view);
  view.last_search = text;
  const Match found =
      find_text(k.rt, b, view.order, view.row, again ? view.match_field : b.fields.count,
                again ? view.match_offset : 0, text);
  if (found.index < 0) {
    view.message = "NOT FOUND: " + text;
    view.match_position = 0;
    console::beep(k.rt.console);
    return;
  }
  view.row = found.index;
  view.column = found.field;
  view.match_position = current_position(view);
  view.match_field = found.field;
  view.match_offset = found.offset;
  view.match_length = static_cast<int>(text.size());
  // A match beyond the width of its column: the column widens to show it, as far as there is room.
  int& width = view.widths[static_cast<size_t>(found.field)];
  width = std::min(std::max(width, found.offset + view.match_length), kRoom);
  view.message = "FOUND IN " + b.fields.names[static_cast<size_t>(found.field)];
}

void go_to_record(Kalidor& k, Browse& b, BrowseView& view) {
  const std::string typed = ask_on_message_row(k, 40, "WHAT RECORD NUMBER? ");
  float number = 0;
  const bool overflow = program::step_failed([&] { number = files::text_to_number(typed); });
  const std::string records =
      b.count() == 0 ? "THE DATABASE HOLDS NONE" : "RECORDS 1 TO " + std::to_string(b.count());
  if (overflow || number < 1 || number > static_cast<float>(b.count()) ||
      number != std::floor(number)) {
    view.message = "THERE IS NO RECORD " + typed + ": " + records;
    console::beep(k.rt.console);
    return;
  }
  const int position = static_cast<int>(number);
  const auto found = std::find(view.order.begin(), view.order.end(), position);
  if (found == view.order.end()) {
    view.message =
        "RECORD " + std::to_string(position) + " IS MARKED DELETED AND HIDDEN: H SHOWS IT";
    console::beep(k.rt.console);
    return;
  }
  view.row = static_cast<int>(found - view.order.begin());
}

}  // namespace manager
