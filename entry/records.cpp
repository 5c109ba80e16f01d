// SPDX-License-Identifier: MIT
// Modifying and displaying records: reading a record through its index entry, and the two modes.

#include "entry/records.h"

#include <cstdint>

#include "console/console.h"
#include "entry/adding.h"
#include "entry/fields.h"
#include "entry/file_numbers.h"
#include "entry/form.h"
#include "entry/loading.h"
#include "entry/record_entry.h"
#include "entry/record_selection.h"
#include "entry/saving.h"
#include "entry/steps.h"
#include "errors/failure.h"
#include "files/numbers.h"
#include "files/open_files.h"
#include "program/error_trap.h"

namespace entry {

namespace {

// The last four characters of an index entry as a data record number; 0 when they are no number.
float data_record_number_of(const std::string& digits) {
  float number = 0;
  if (program::step_failed([&] { number = files::text_to_number(digits); })) {
    return 0;  // beyond every number
  }
  return number;
}

}  // namespace

bool read_current_record(Vesprano& v, std::vector<std::string>& values) {
  files::OpenFiles& f = v.rt.files;
  // Bound fields read the buffer without moving its position, which writing relies on.
  const std::string digits = program::run_step(v.rt, step::kReadIndexEntry, [&] {
    reopen_closed_files(v);  // after a full disk that closed one and could not open it again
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
