// Modifying and displaying records: the record selection, reading a record, and the two modes.

#include "entry/records.h"

#include <cstdint>

#include "console/console.h"
#include "entry/adding.h"
#include "entry/fields.h"
#include "entry/file_numbers.h"
#include "entry/form.h"
#include "entry/steps.h"
#include "errors/failure.h"
#include "files/numbers.h"
#include "files/open_files.h"
#include "program/error_trap.h"

namespace entry {

namespace {

constexpr uint8_t kEnter = 13;
// A position past every record and below every record, for numbers that no position can be.
constexpr float kFarAway = 1e30f;
// Whole numbers the file services can round.
constexpr float kLargestWhole = 32767;

bool names_a_record(const Vesprano& v) {
  return v.current_position >= 1 && v.current_position < v.end_position;
}

void ask_record_number(Vesprano& v) {
  console::Console& c = v.rt.console;
  place_cursor(v, step::kPlaceNumberQuestion, form::kPromptRow, form::kNumberQuestionColumn);
  const std::string line = console::read_line(c, "WHAT RECORD NUMBER? ", {.stay = true});
  place_cursor(v, step::kPlaceNumberQuestion, form::kPromptRow, form::kPromptColumn);
  console::print(c, {console::blanks_item(62)});
  v.current_position = typed_position(line);
}

// The last four characters of an index entry as a data record number; 0 when they are no number.
float data_record_number_of(const std::string& digits) {
  float number = 0;
  if (program::step_failed([&] { number = files::text_to_number(digits); })) {
    return 0;  // beyond every number
  }
  return number;
}

}  // namespace

float typed_position(const std::string& line) {
  float number = 0;
  if (program::step_failed([&] { number = files::text_to_number(line); })) {
    const size_t first = line.find_first_not_of(" \t\n");
    return first != std::string::npos && line[first] == '-' ? -kFarAway : kFarAway;
  }
  if (number > -kLargestWhole && number < kLargestWhole) {
    number = static_cast<float>(files::round_to_whole(number));
  }
  return number;
}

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
        v.current_position = v.end_position - 1;
        break;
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
  if (v.current_position >= v.end_position) v.current_position = v.end_position - 1;
  if (v.current_position < 1) v.current_position = 1;
  place_cursor(v, step::kPlaceNotFound, form::kPromptRow, form::kPromptColumn);
  console::read_line(c, "RECORD NOT FOUND (press enter)", {.stay = true});
  place_cursor(v, step::kPlaceNotFound, form::kPromptRow, form::kPromptColumn);
  console::print(c, {console::blanks_item(30)});
}

bool read_current_record(Vesprano& v, std::vector<std::string>& values) {
  files::OpenFiles& f = v.rt.files;
  // Bound fields read the buffer without moving its position, which writing relies on.
  const std::string digits = program::run_step(v.rt, step::kReadIndexEntry, [&] {
    files::read_record(f, file_number::kIndex, v.current_position);
    const std::vector<files::BoundField> entry =
        files::bind_fields(f, file_number::kIndex, {index_length(v) - 4, 4});
    return files::bound_text(f, entry[1]);
  });
  const float number = data_record_number_of(digits);
  if (!(number >= 1 && number < v.end_position && number == files::whole_part(number))) {
    return false;
  }
  v.data_record_number = number;
  std::vector<int> widths;
  for (int k = 1; k <= field_count(v); ++k) widths.push_back(field_width(v, k));
  program::run_step(v.rt, step::kReadDataRecord, [&] {
    files::read_record(f, file_number::kData, v.data_record_number);
    const std::vector<files::BoundField> fields = files::bind_fields(f, file_number::kData, widths);
    std::vector<std::string> read;
    for (const files::BoundField& field : fields) read.push_back(files::bound_text(f, field));
    values = std::move(read);
  });
  return true;
}

void run_display_mode(Vesprano& v) {
  while (select_record(v)) {
    if (!read_current_record(v, v.previous_record)) {
      answer_not_found(v);
      continue;
    }
    draw_form(v);
    copy_entire_previous_record(v);
  }
}

void run_modify_mode(Vesprano& v) {
  while (select_record(v)) {
    if (!read_current_record(v, v.entry_values)) {
      answer_not_found(v);
      continue;
    }
    draw_form(v);
    show_all_fields(v);
    if (record_entry_loop(v) == EntryResult::kQuit) continue;
    save_record(v, SaveKind::kInPlace);
    v.current_position -= 1;
  }
}

}  // namespace entry
