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
#include "files/numbers.h"
#include "files/open_files.h"
#include "program/error_trap.h"
#include "program/resume_point.h"
#include "program/start_of_run.h"

namespace entry {

namespace {

// Puts `bytes` into the record buffer of `file` from its first byte (wherever a read left the
// buffer position).
void put_in_buffer(files::OpenFiles& f, int file, const std::string& bytes) {
  const std::vector<files::BoundField> whole =
      files::bind_fields(f, file, {static_cast<int>(bytes.size())});
  files::set_left_justified(f, whole[0], bytes);
}

// put_in_buffer as the numbered step `step`.
void fill_buffer(Vesprano& v, int step, int file, const std::string& bytes) {
  program::run_step(v.rt, step, [&] { put_in_buffer(v.rt.files, file, bytes); });
}

void write_buffer(Vesprano& v, int step, int file, float position) {
  program::run_step(v.rt, step, [&] { write_record_now(v, file, position); });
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

// The `length` bytes of record `position` of `file`.
std::string read_whole(Vesprano& v, int step, int file, float position, int length) {
  return program::run_step(v.rt, step, [&] {
    files::read_record(v.rt.files, file, position);
    return files::read_characters(v.rt.files, file, length);
  });
}

// Makes record `at` of `file` hold `old` again, durably, after a write that may have changed part
// of it (a write that found no room part way, on a sparse file or a copy-on-write file system).
// What the file holds is read back; where it differs, `old` is written again in one piece and read
// back once more. Outside the error trap: true when the file holds `old` at the end.
bool put_back(Vesprano& v, int file, float at, const std::string& old) {
  files::OpenFiles& f = v.rt.files;
  constexpr int kMostWrites = 2;
  for (int writes = 0;; ++writes) {
    std::string now;
    if (program::step_failed([&] {
          reopen_closed_files(v);  // a write that found no room closed its file
          files::read_record(f, file, at);
          now = files::record_buffer(f, file);
        })) {
      return false;
    }
    if (now == old) return !program::step_failed([&] { files::sync_file(f, file); });
    if (writes == kMostWrites) return false;
    program::step_failed([&] {
      put_in_buffer(f, file, old);
      write_record_now(v, file, at);
    });
  }
}

}  // namespace

bool put_back_replaced(Vesprano& v) {
  if (!v.replaced.held) return true;
  const ReplacedRecord replaced = std::move(v.replaced);
  v.replaced = ReplacedRecord{};
  // Both are tried, whatever becomes of the first.
  const bool entry = put_back(v, file_number::kIndex, replaced.position, replaced.entry);
  const bool record = put_back(v, file_number::kData, replaced.data_position, replaced.record);
  return entry && record;
}

void save_record(Vesprano& v, SaveKind kind) {
  std::string data_record;
  std::string index_record;
  program::run_step(v.rt, step::kComposeRecord, [&] {
    reopen_closed_files(v);  // after a full disk that closed one and could not open it again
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
    v.replaced.entry =
        read_whole(v, step::kReadEntryToReplace, file_number::kIndex, position, index_length(v));
    v.replaced.record = read_whole(v, step::kReadRecordToReplace, file_number::kData,
                                   v.data_record_number, data_length(v));
    v.replaced.position = position;
    v.replaced.data_position = v.data_record_number;
    v.replaced.held = true;
    write_index_record();
    write_data_record();
    sync_both(v, step::kSyncSavedRecord);
    v.replaced = ReplacedRecord{};
  }
  v.current_position = position + 1;
  if (kind == SaveKind::kNew) v.end_position = v.current_position;
}

}  // namespace entry
