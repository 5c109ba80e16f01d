// SPDX-License-Identifier: MIT
#include "manager/operations/sorting.h"

#include <algorithm>

#include "errors/failure.h"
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

// The keys of every whole record of the data file at `place`, taken into `empty` in step
// kReadData (run again from the start after a retry): from a mapping of the file while this
// program holds the database's lock, copied out block by block under the guard of
// files/guarded_copy.h (a file another program shortens is kInputPastEnd), else, or where it
// cannot be mapped, from reads in blocks.
RecordKeys read_record_keys(program::Runtime& rt, const files::FilePlace& place,
                            const RecordKeys& empty) {
  const bool locked = rt.files.table[DatabaseLock::kLockFile].has_value();
  return program::run_step(rt, step::kReadData, [&] {
    RecordKeys keys = empty;
    files::FileHandle file(*rt.files.fs);
    file.open(place, files::OpenHow::kRead);
    const uint64_t length = file.size();
    const size_t block = sort_block_length(keys.record_length);
    if (const std::string_view mapped = locked ? file.map(length) : std::string_view();
        !mapped.empty()) {
      // Another program may shorten the file against the lock: each block is copied out of the
      // mapping under the guard, and a byte the file no longer holds is a failure, not a signal.
      const files::MappedReads guard;
      std::string records(block, '\0');
      for (size_t offset = 0; offset < mapped.size(); offset += block) {
        const size_t count = std::min(block, mapped.size() - offset);
        if (!files::guarded_copy(mapped.data() + offset, count, records.data())) {
          errors::raise_error(errors::kInputPastEnd);
        }
        take_keys(&keys, std::string_view(records.data(), count));
      }
      // Cut inside the last page it keeps, the file reads as zeros from its new end, no fault.
      if (file.size() < length) errors::raise_error(errors::kInputPastEnd);
      keys.leads.size = length;
      return keys;
    }
    uint64_t offset = 0;
    while (offset < length) {
      const std::string records =
          file.read(offset, static_cast<size_t>(std::min<uint64_t>(block, length - offset)));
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
  const database::FieldList fields = load_field_list(rt, name);
  const files::FilePlace data_place = existing_data_file(rt, name);
  std::vector<int> keys;
  for (const std::string& field_name : field_names) {
    keys.push_back(chosen_field(fields, field_name, shown(name)));
  }
  const files::FilePlace index_place = database_file(rt, name, program::DatabaseFile::kIndex);
  if (!index_place.exists) {
    throw Refusal{shown(name) + " has no index file: build its index first"};
  }
  // Of the data file only the keys and the first byte of each record are kept: it never stands
  // in memory whole.
  const RecordKeys record_keys = read_record_keys(rt, data_place, record_keys_of(fields, keys));
  const std::string index = read_whole_file(rt, index_place, step::kReadIndex);
  const database::Consistency consistency = program::run_step(rt, step::kCheckConsistency, [&] {
    return checked_consistency(fields, index, record_keys.leads);
  });
  require_consistent(shown(name), consistency);
  const std::string sorted = program::run_step(rt, step::kSortIndex, [&] {
    return sorted_index(fields, index, consistency.end_position, record_keys, progress);
  });
  write_file_durably(rt, index_place, sorted);
}

}  // namespace manager
