// SPDX-License-Identifier: MIT
#include "program/record_saving.h"

#include <utility>

#include "database/formats.h"
#include "files/numbers.h"
#include "files/open_files.h"

namespace program {

namespace {

// The `length` bytes of record `position` of `file`.
std::string read_whole(Runtime& rt, int step, int file, float position, int length) {
  return run_step(rt, step, [&] {
    files::read_record(rt.files, file, position);
    return files::read_characters(rt.files, file, length);
  });
}

// Makes record `at` of `file` hold `old` again, durably, after a write that may have changed part
// of it (a write that found no room part way, on a sparse file or a copy-on-write file system).
// What the file holds is read back; where it differs, `old` is written again in one piece and read
// back once more. Outside the error trap: true when the file holds `old` at the end.
bool put_back(Runtime& rt, int file, float at, const std::string& old,
              const std::function<void()>& reopen) {
  files::OpenFiles& f = rt.files;
  constexpr int kMostWrites = 2;
  for (int writes = 0;; ++writes) {
    std::string now;
    if (step_failed([&] {
          if (reopen) reopen();
          files::read_record(f, file, at);
          now = files::record_buffer(f, file);
        })) {
      return false;
    }
    if (now == old) return !step_failed([&] { files::sync_file(f, file); });
    if (writes == kMostWrites) return false;
    step_failed([&] {
      put_in_record_buffer(f, file, old);
      write_record_now(f, file, at);
    });
  }
}

}  // namespace

RecordBytes record_bytes(Runtime& rt, const std::vector<std::string>& values,
                         float data_record_number, const SaveSteps& steps,
                         const std::function<void()>& before) {
  RecordBytes bytes;
  run_step(rt, steps.compose, [&] {
    if (before) before();
    bytes.record.clear();
    for (const std::string& value : values) bytes.record += value;
    bytes.record += database::kCarriageReturn;
    bytes.entry = database::build_index_entry(values, files::round_to_whole(data_record_number));
  });
  return bytes;
}

void put_in_record_buffer(files::OpenFiles& files, int file, const std::string& bytes) {
  const std::vector<files::BoundField> whole =
      files::bind_fields(files, file, {static_cast<int>(bytes.size())});
  files::set_left_justified(files, whole[0], bytes);
}

void write_record_now(files::OpenFiles& files, int file, float position) {
  files::write_record(files, file, position);
  files::write_gathered(files, file);
}

void save_in_place(Runtime& rt, const RecordFiles& files, float position, float data_record_number,
                   const RecordBytes& bytes, const SaveSteps& steps, ReplacedRecord& replaced) {
  replaced.entry = read_whole(rt, steps.read_entry, files.index, position, files.index_length);
  replaced.record =
      read_whole(rt, steps.read_record, files.data, data_record_number, files.data_length);
  replaced.position = position;
  replaced.data_position = data_record_number;
  replaced.held = true;
  auto write = [&](int fill_step, int write_step, int file, const std::string& record, float at) {
    run_step(rt, fill_step, [&] { put_in_record_buffer(rt.files, file, record); });
    run_step(rt, write_step, [&] { write_record_now(rt.files, file, at); });
  };
  write(steps.fill_index, steps.write_index, files.index, bytes.entry, position);
  write(steps.fill_data, steps.write_data, files.data, bytes.record, data_record_number);
  run_step(rt, steps.sync, [&] {
    files::sync_file(rt.files, files.index);
    files::sync_file(rt.files, files.data);
  });
  replaced = ReplacedRecord{};
}

bool put_back_replaced(Runtime& rt, const RecordFiles& files, ReplacedRecord& replaced,
                       const std::function<void()>& reopen) {
  if (!replaced.held) return true;
  const ReplacedRecord old = std::move(replaced);
  replaced = ReplacedRecord{};
  // Both are tried, whatever becomes of the first.
  const bool entry = put_back(rt, files.index, old.position, old.entry, reopen);
  const bool record = put_back(rt, files.data, old.data_position, old.record, reopen);
  return entry && record;
}

}  // namespace program
