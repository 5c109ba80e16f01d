// SPDX-License-Identifier: MIT
// Saving a record: a new one at the end position in add mode, or one over the record it was read
// from in modify mode.

#include "entry/saving.h"

#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "database/formats.h"
#include "entry/field_editor.h"
#include "entry/fields.h"
#include "entry/file_numbers.h"
#include "entry/form.h"
#include "entry/loading.h"
#include "entry/steps.h"
#include "files/lock_parts.h"
#include "files/numbers.h"
#include "files/open_files.h"
#include "program/error_trap.h"
#include "program/record_saving.h"
#include "program/resume_point.h"
#include "program/start_of_run.h"

namespace entry {

namespace {

// The steps of VESPRANO's saves.
constexpr program::SaveSteps kSaveSteps{.compose = step::kComposeRecord,
                                        .read_entry = step::kReadEntryToReplace,
                                        .read_record = step::kReadRecordToReplace,
                                        .fill_index = step::kFillIndexRecord,
                                        .write_index = step::kWriteIndexRecord,
                                        .fill_data = step::kFillDataRecord,
                                        .write_data = step::kWriteDataRecord,
                                        .sync = step::kSyncSavedRecord};

program::RecordFiles record_files(const Vesprano& v) {
  return {file_number::kIndex, file_number::kData, index_length(v), data_length(v)};
}

// Writes `first` as record `position` of `file` and `second` as the record behind it, in one
// piece, as the numbered step `step`.
void write_two(Vesprano& v, int step, int file, float position, const std::string& first,
               const std::string& second) {
  program::run_step(v.rt, step, [&] {
    const int k = files::round_to_whole(position);
    files::write_record_from(v.rt.files, file, k, first);
    files::write_record_from(v.rt.files, file, k + 1, second);
    files::write_gathered(v.rt.files, file);
  });
}

void sync_both(Vesprano& v, int step) {
  program::run_step(v.rt, step, [&] {
    files::sync_file(v.rt.files, file_number::kIndex);
    files::sync_file(v.rt.files, file_number::kData);
  });
}

}  // namespace

bool put_back_replaced(Vesprano& v) {
  return program::put_back_replaced(v.rt, record_files(v), v.replaced,
                                    [&v] { reopen_closed_files(v); });
}

void save_record(Vesprano& v, SaveKind kind) {
  // The whole save is one writing moment: readers wait it out, and its writes after a sync take
  // no moment of their own (two lock calls a save).
  const files::OneMoment moment(v.rt.files);
  // After a full disk that closed a file and could not open it again, it is opened first.
  const program::RecordBytes bytes = program::record_bytes(
      v.rt, v.entry_values, v.data_record_number, kSaveSteps, [&v] { reopen_closed_files(v); });
  const std::string& data_record = bytes.record;
  const std::string& index_record = bytes.entry;
  v.previous_record = v.entry_values;
  for (std::string& value : v.entry_values) value.clear();

  const float position = v.current_position;
  if (kind == SaveKind::kNew) {
    // The data record and the end marker behind it, then the entry with "\" in place of its
    // first character (readers still see the end marker there) and the index end marker behind
    // it: the database loads as it was after each write, and both are durable before the write
    // that commits the record, which changes that one character only (a power loss in the middle
    // of it cannot leave half an entry).
    write_two(v, step::kWriteDataRecord, file_number::kData, position, data_record,
              database::data_end_marker(data_length(v)));
    write_two(v, step::kWriteMaskedEntry, file_number::kIndex, position,
              database::kEndMarkerChar + index_record.substr(1),
              database::index_end_marker(index_length(v)));
    sync_both(v, step::kSyncBeforeCommit);
    program::run_step(v.rt, step::kWriteIndexRecord, [&] {
      files::write_record_from(v.rt.files, file_number::kIndex, files::round_to_whole(position),
                               index_record);
      files::write_gathered(v.rt.files, file_number::kIndex);
    });
    // The record counts once it is durable: a failure before leaves the positions on it, so the
    // recovery gives it up. The data file has not changed since its sync.
    program::run_step(v.rt, step::kSyncSavedRecord,
                      [&] { files::sync_file(v.rt.files, file_number::kIndex); });
  } else {
    // In place: the index entry first, then the data record it names. A save that a full disk
    // stops is given up whole: the recovery puts back what stood there (put_back_replaced).
    program::save_in_place(v.rt, record_files(v), position, v.data_record_number, bytes, kSaveSteps,
                           v.replaced);
  }
  v.current_position = position + 1;
  if (kind == SaveKind::kNew) v.end_position = v.current_position;
}

}  // namespace entry
