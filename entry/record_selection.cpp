// SPDX-License-Identifier: MIT
// The record selection on row 24 of the form, in display and modify mode.

#include "entry/record_selection.h"

#include <cstdint>
#include <string>

#include "console/console.h"
#include "entry/fields.h"
#include "entry/form.h"
#include "entry/steps.h"
#include "files/numbers.h"
#include "program/error_trap.h"

namespace entry {

namespace {

constexpr uint8_t kEnter = 13;
// A position past every record and below every record, for numbers that no position can be.
constexpr float kFarAway = 1e30f;
// Whole numbers the file services can round.
constexpr float kLargestWhole = 32767;

// The end position itself is excluded because the end markers stand there: with an end position of
// 6, records are 1 to 5, and with 1 there are none.
bool names_a_record(const Vesprano& v) {
  return v.current_position >= 1 && v.current_position < v.end_position;
}

// Overwrites the current position without checking it; select_record tests the range afterwards.
void ask_record_number(Vesprano& v) {
  console::Console& c = v.rt.console;
  place_cursor(v, step::kPlaceNumberQuestion, form::kPromptRow, form::kNumberQuestionColumn);
  const std::string line = console::read_line(c, "WHAT RECORD NUMBER? ", {.stay = true});
  place_cursor(v, step::kPlaceNumberQuestion, form::kPromptRow, form::kPromptColumn);
  console::print(c, {console::blanks_item(62)});
  v.current_position = typed_position(line);
}

}  // namespace

float typed_position(const std::string& line) {
  float number = 0;
  if (program::step_failed([&] { number = files::text_to_number(line); })) {
    // The conversion failed, so only the sign is left to go by: a leading "-" picks the low side,
    // anything else the high side. Both fail names_a_record.
    const size_t first = line.find_first_not_of(" \t\n");
    return first != std::string::npos && line[first] == '-' ? -kFarAway : kFarAway;
  }
  // 2.7 becomes 3 here, while 40000 is beyond the rounding range and is returned as it is.
  if (number > -kLargestWhole && number < kLargestWhole) {
    number = static_cast<float>(files::round_to_whole(number));
  }
  return number;
}

// Moves are relative to the position left by the previous call, so "+" steps on from the record
// last shown.
bool select_record(Vesprano& v) {
  console::Console& c = v.rt.console;
  for (;;) {
    print_at(v, step::kPlaceSelectionPrompt, form::kPromptRow, form::kPromptColumn,
             "#n,+,*,-,\\  ");
    const auto code = static_cast<uint8_t>(console::read_keys(c, 1)[0]);
    if (code > 32) console::print_text(c, std::string(1, static_cast<char>(code)));
    bool moved = true;
    switch (code) {
      case kEnter:
        return false;
      case '#':
        ask_record_number(v);
        break;
      case '+':
        v.current_position += 1;
        break;
      case '*':
        break;
      case '-':
        v.current_position -= 1;
        break;
      case '\\':
        // With no records this gives 0, which the range check below turns down.
        v.current_position = v.end_position - 1;
        break;
      // An unknown key leaves the position alone, yet still gets the not-found answer.
      default:
        moved = false;
        break;
    }
    if (moved && names_a_record(v)) return true;
    answer_not_found(v);
  }
}

void answer_not_found(Vesprano& v) {
  console::Console& c = v.rt.console;
  // The upper limit goes first: with an end position of 1, position 5 drops to 0 and the next line
  // lifts it to 1. In the other order it would stay 0.
  if (v.current_position >= v.end_position) v.current_position = v.end_position - 1;
  if (v.current_position < 1) v.current_position = 1;
  place_cursor(v, step::kPlaceNotFound, form::kPromptRow, form::kPromptColumn);
  console::read_line(c, "RECORD NOT FOUND (press enter)", {.stay = true});
  place_cursor(v, step::kPlaceNotFound, form::kPromptRow, form::kPromptColumn);
  console::print(c, {console::blanks_item(30)});
}

}  // namespace entry
