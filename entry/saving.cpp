// SPDX-License-Identifier: MIT
// Saving a record: a new one at the end position in add mode, or one over the record it was read
// from in modify mode.

#include "entry/saving.h"

#include <string>
#include <vector>

#include "console/console.h"
#include "database/formats.h"
#include "entry/field_editor.h"
#include "entry/fields.h"
#include "entry/file_numbers.h"
#include "entry/form.h"
#include "entry/steps.h"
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

}  // namespace

void save_record(Vesprano& v, SaveKind kind) {
  const program::RecordBytes bytes =
      program::record_bytes(v.rt, v.entry_values, v.data_record_number, kSaveSteps);
  v.previous_record = v.entry_values;
  for (std::string& value : v.entry_values) value.clear();

  const float position = v.current_position;
  const program::RecordFiles files = record_files(v);
  if (kind == SaveKind::kNew) {
    // The end markers go one past the new record before the index entry replaces the old index
    // end marker, so the database loads with or without the record after every single write.
    // The entry itself goes first with "\" in place of its first character: readers still see
    // the end marker there, and the write that commits the record changes that one character
    // only, so a power loss in the middle of it cannot leave half an entry.
    program::fill_record_buffer(v.rt, step::kFillDataRecord, files.data, bytes.record);
    program::write_record_buffer(v.rt, step::kWriteDataRecord, files.data, v.data_record_number);
    program::fill_record_buffer(v.rt, step::kFillMaskedEntry, files.index,
                                database::kEndMarkerChar + bytes.entry.substr(1));
    program::write_record_buffer(v.rt, step::kWriteMaskedEntry, files.index, position);
    program::fill_record_buffer(v.rt, step::kFillIndexMarkerAhead, files.index,
                                database::index_end_marker(index_length(v)));
    program::write_record_buffer(v.rt, step::kWriteIndexMarkerAhead, files.index, position + 1);
    program::fill_record_buffer(v.rt, step::kFillDataMarkerAhead, files.data,
                                database::data_end_marker(data_length(v)));
    program::write_record_buffer(v.rt, step::kWriteDataMarkerAhead, files.data, position + 1);
    program::sync_record_files(v.rt, step::kSyncBeforeCommit, files);
    program::fill_record_buffer(v.rt, step::kFillIndexRecord, files.index, bytes.entry);
    program::write_record_buffer(v.rt, step::kWriteIndexRecord, files.index, position);
    // The record counts once it is durable: a failure before leaves the positions on it, so the
    // recovery gives it up.
    program::sync_record_files(v.rt, step::kSyncSavedRecord, files);
  } else {
    // In place: the index entry first, then the data record it names. A save that a full disk
    // stops is given up whole: what stood there is put back.
    program::save_in_place(v.rt, files, position, v.data_record_number, bytes, kSaveSteps);
  }
  v.current_position = position + 1;
  if (kind == SaveKind::kNew) v.end_position = v.current_position;
}

}  // namespace entry
