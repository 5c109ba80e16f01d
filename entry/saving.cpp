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
#include "program/resume_point.h"
#include "program/start_of_run.h"

namespace entry {

namespace {

// Puts `bytes` into the record buffer of `file` from its first byte (wherever a read left the
// buffer position).
void fill_buffer(Vesprano& v, int step, int file, const std::string& bytes) {
  program::run_step(v.rt, step, [&] {
    const std::vector<files::BoundField> whole =
        files::bind_fields(v.rt.files, file, {static_cast<int>(bytes.size())});
    files::set_left_justified(v.rt.files, whole[0], bytes);
  });
}

void write_buffer(Vesprano& v, int step, int file, float position) {
  program::run_step(v.rt, step, [&] { files::write_record(v.rt.files, file, position); });
}

void sync_both(Vesprano& v, int step) {
  program::run_step(v.rt, step, [&] {
    files::sync_file(v.rt.files, file_number::kIndex);
    files::sync_file(v.rt.files, file_number::kData);
  });
}

}  // namespace

void save_record(Vesprano& v, SaveKind kind) {
  std::string data_record;
  std::string index_record;
  program::run_step(v.rt, step::kComposeRecord, [&] {
    data_record.clear();
    for (const std::string& value : v.entry_values) data_record += value;
    data_record += database::kCarriageReturn;
    index_record =
        database::build_index_entry(v.entry_values, files::round_to_whole(v.data_record_number));
  });
  v.previous_record = v.entry_values;
  for (std::string& value : v.entry_values) value.clear();

  const float position = v.current_position;
  auto write_data_record = [&] {
    fill_buffer(v, step::kFillDataRecord, file_number::kData, data_record);
    write_buffer(v, step::kWriteDataRecord, file_number::kData, v.data_record_number);
  };
  auto write_index_record = [&] {
    fill_buffer(v, step::kFillIndexRecord, file_number::kIndex, index_record);
    write_buffer(v, step::kWriteIndexRecord, file_number::kIndex, position);
  };
  if (kind == SaveKind::kNew) {
    // The end markers go one past the new record before the index entry replaces the old index
    // end marker, so the database loads with or without the record after every single write.
    // The entry itself goes first with "\" in place of its first character: readers still see
    // the end marker there, and the write that commits the record changes that one character
    // only, so a power loss in the middle of it cannot leave half an entry.
    write_data_record();
    fill_buffer(v, step::kFillMaskedEntry, file_number::kIndex,
                database::kEndMarkerChar + index_record.substr(1));
    write_buffer(v, step::kWriteMaskedEntry, file_number::kIndex, position);
    fill_buffer(v, step::kFillIndexMarkerAhead, file_number::kIndex,
                database::index_end_marker(index_length(v)));
    write_buffer(v, step::kWriteIndexMarkerAhead, file_number::kIndex, position + 1);
    fill_buffer(v, step::kFillDataMarkerAhead, file_number::kData,
                database::data_end_marker(data_length(v)));
    write_buffer(v, step::kWriteDataMarkerAhead, file_number::kData, position + 1);
    sync_both(v, step::kSyncBeforeCommit);
    write_index_record();
  } else {
    // In place: the index entry first, then the data record it names.
    write_index_record();
    write_data_record();
  }
  v.current_position = position + 1;
  if (kind == SaveKind::kNew) v.end_position = v.current_position;
  sync_both(v, step::kSyncSavedRecord);
}

}  // namespace entry
