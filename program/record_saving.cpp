// SPDX-License-Identifier: MIT
#include "program/record_saving.h"

#include "database/formats.h"
#include "files/numbers.h"
#include "files/open_files.h"

namespace program {

namespace {

void put_in_buffer(files::OpenFiles& f, int file, const std::string& bytes) {
  const std::vector<files::BoundField> whole =
      files::bind_fields(f, file, {static_cast<int>(bytes.size())});
  files::set_left_justified(f, whole[0], bytes);
}

// The `length` bytes of record `position` of `file`.
std::string read_whole(Runtime& rt, int step, int file, float position, int length) {
  return run_step(rt, step, [&] {
    files::read_record(rt.files, file, position);
    return files::read_characters(rt.files, file, length);
  });
}

// Puts the index entry and the data record of a save in place back as they were, and makes them
// durable, after a failure the handler has reported already: nothing here raises a failure, and
// what cannot be done stays undone.
void put_back(Runtime& rt, const RecordFiles& files, float position, const std::string& entry,
              float data_position, const std::string& record) {
  files::OpenFiles& f = rt.files;
  auto put = [&](int file, float at, const std::string& bytes) {
    step_failed([&] {
      put_in_buffer(f, file, bytes);
      files::write_record(f, file, at);
      files::sync_file(f, file);
    });
  };
  put(files.index, position, entry);
  put(files.data, data_position, record);
}

}  // namespace

RecordBytes record_bytes(Runtime& rt, const std::vector<std::string>& values,
                         float data_record_number, const SaveSteps& steps) {
  RecordBytes bytes;
  run_step(rt, steps.compose, [&] {
    bytes.record.clear();
    for (const std::string& value : values) bytes.record += value;
    bytes.record += database::kCarriageReturn;
    bytes.entry = database::build_index_entry(values, files::round_to_whole(data_record_number));
  });
  return bytes;
}

void fill_record_buffer(Runtime& rt, int step, int file, const std::string& bytes) {
  run_step(rt, step, [&] { put_in_buffer(rt.files, file, bytes); });
}

void write_record_buffer(Runtime& rt, int step, int file, float position) {
  run_step(rt, step, [&] { files::write_record(rt.files, file, position); });
}

void sync_record_files(Runtime& rt, int step, const RecordFiles& files) {
  run_step(rt, step, [&] {
    files::sync_file(rt.files, files.index);
    files::sync_file(rt.files, files.data);
  });
}

void save_in_place(Runtime& rt, const RecordFiles& files, float position, float data_record_number,
                   const RecordBytes& bytes, const SaveSteps& steps) {
  const std::string old_entry =
      read_whole(rt, steps.read_entry, files.index, position, files.index_length);
  const std::string old_record =
      read_whole(rt, steps.read_record, files.data, data_record_number, files.data_length);
  undo_on_failure(
      [&] {
        fill_record_buffer(rt, steps.fill_index, files.index, bytes.entry);
        write_record_buffer(rt, steps.write_index, files.index, position);
        fill_record_buffer(rt, steps.fill_data, files.data, bytes.record);
        write_record_buffer(rt, steps.write_data, files.data, data_record_number);
        sync_record_files(rt, steps.sync, files);
      },
      [&] { put_back(rt, files, position, old_entry, data_record_number, old_record); });
}

}  // namespace program
