// SPDX-License-Identifier: MIT
#include "manager/operations/sorting.h"

#include <algorithm>

#include "errors/failure.h"
#include "files/errors.h"
#include "files/file_handle.h"
#include "files/guarded_copy.h"
#include "manager/operations/database_files.h"
#include "manager/operations/field_choice.h"
#include "manager/operations/loaded_database.h"
#include "manager/operations/steps.h"

namespace manager {

namespace {

// The bytes a sort reads in one call: whole records, about 64 KiB.
size_t sort_block_length(size_t record_length) {
  constexpr size_t kBlock = 1 << 16;
  return record_length == 0 ? kBlock : std::max<size_t>(kBlock / record_length, 1) * record_length;
}

// The keys of every whole record of the held data file of `lock`, taken into `empty` in step
// kReadData (run again from the start after a retry): from a mapping of the file, copied out block
// by block under the guard of files/guarded_copy.h (another program that shortens the file
// against the lock makes it kInputPastEnd, not a signal), else, where it cannot be mapped, from
// reads in blocks.
RecordKeys read_record_keys(DatabaseLock& lock, const RecordKeys& empty) {
  program::Runtime& rt = lock.rt;
  files::FileSystem& fs = *rt.files.fs;
  return program::run_step(rt, step::kReadData, [&] {
    RecordKeys keys = empty;
    const int handle = rt.files.table[lock.data_file]->handle;
    uint64_t length = 0;
    files::check_disk(fs.size(handle, &length));
    const size_t block = sort_block_length(keys.record_length);
    const char* mapped = nullptr;
    if (length > 0 && fs.map(handle, length, &mapped) == 0) {
      struct Unmap {
        files::FileSystem& fs;
        const char* data;
        uint64_t size;
        ~Unmap() { fs.unmap(data, size); }
      } unmap{fs, mapped, length};
      const files::MappedReads guard;
      std::string records(block, '\0');
      for (uint64_t offset = 0; offset < length; offset += block) {
        const auto count = static_cast<size_t>(std::min<uint64_t>(block, length - offset));
        if (!files::guarded_copy(mapped + offset, count, records.data())) {
          errors::raise_error(errors::kInputPastEnd);
        }
        take_keys(&keys, std::string_view(records.data(), count));
      }
      // Cut inside the last page it keeps, the file reads as zeros from its new end, no fault.
      uint64_t now = 0;
      files::check_disk(fs.size(handle, &now));
      if (now < length) errors::raise_error(errors::kInputPastEnd);
      keys.leads.size = length;
      return keys;
    }
    uint64_t offset = 0;
    while (offset < length) {
      std::string records;
      files::check_disk(fs.read(handle, offset,
                                static_cast<size_t>(std::min<uint64_t>(block, length - offset)),
                                &records));
      take_keys(&keys, records);
      offset += records.size();
      if (records.size() < block) break;  // the last block, or the file ended sooner
    }
    keys.leads.size = offset;
    return keys;
  });
}

}  // namespace

void sort_database(program::Runtime& rt, const DatabaseName& name,
                   const std::vector<std::string>& field_names, const Progress& progress,
                   files::LockWait wait) {
  DatabaseLock lock(rt);
  lock_database(name, files::LockKind::kExclusive, wait, &lock);
  const database::FieldList fields = load_field_list(lock);
  require_data_file(lock);
  std::vector<int> keys;
  for (const std::string& field_name : field_names) {
    keys.push_back(chosen_field(fields, field_name, shown(name)));
  }
  const files::FilePlace index_place = lock.places.index;
  if (!index_place.exists) {
    throw Refusal{shown(name) + " has no index file: build its index first"};
  }
  // Of the data file only the keys and the first byte of each record are kept: it never stands
  // in memory whole.
  const RecordKeys record_keys = read_record_keys(lock, record_keys_of(fields, keys));
  open_index(lock, false);
  const std::string index = read_index(lock, step::kReadIndex);
  const database::Consistency consistency = program::run_step(rt, step::kCheckConsistency, [&] {
    return checked_consistency(fields, index, record_keys.leads);
  });
  require_consistent(shown(name), consistency);
  const std::string sorted = program::run_step(rt, step::kSortIndex, [&] {
    return sorted_index(fields, index, consistency.end_position, record_keys, progress);
  });
  begin_writes(lock);
  write_file_durably(rt, index_place, sorted);
}

}  // namespace manager
