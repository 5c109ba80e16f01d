// SPDX-License-Identifier: MIT
#include "manager/operations.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "errors/failure.h"
#include "files/errors.h"
#include "files/file_handle.h"
#include "manager/cp437_text.h"
#include "manager/csv_transfer.h"
#include "manager/steps.h"

namespace manager {

namespace {

std::string field_names_text(const database::FieldList& fields) {
  std::string text;
  for (const std::string& name : fields.names) {
    text += (text.empty() ? "" : ", ") + cp437_to_utf8(name);
  }
  return text;
}

size_t offset_of(int position, int length) {
  return static_cast<size_t>(position - 1) * static_cast<size_t>(length);
}

// Whether the file at `place` is missing, empty or an end marker alone: what a create that was
// stopped before it wrote the header leaves. It holds no record.
bool missing_or_left_by_create(program::Runtime& rt, const files::FilePlace& place, bool data) {
  if (!place.exists) return true;
  const std::string bytes = read_whole_file(rt, place, data ? step::kReadData : step::kReadIndex);
  if (bytes.empty()) return true;
  if (bytes[0] != database::kEndMarkerChar) return false;
  const std::string_view blanks = std::string_view(bytes).substr(1, bytes.size() - (data ? 2 : 1));
  return (!data || (bytes.size() >= 2 && bytes.back() == '\r')) &&
         blanks.find_first_not_of(' ') == std::string_view::npos;
}

// Takes away the files of a create that failed. Under the create's lock no other program made
// any of them, so a header or index there is the create's own, renamed into place before the
// failure. The header goes first and its removal is made durable before the others go: a power
// loss never leaves a header without the files behind it. When a removal or a sync fails the
// files behind it stay, and with its header the database is whole.
void take_back_new_database(files::FileSystem& fs, const files::FilePlace& header,
                            const files::FilePlace& index, const files::FilePlace& data) {
  const int status = fs.remove(header.folder, header.name);
  if ((status != 0 && status != ENOENT) || fs.sync_folder(header.folder) != 0) return;
  for (const files::FilePlace* place : {&index, &data}) {
    if (const int gone = fs.remove(place->folder, place->name); gone != 0 && gone != ENOENT) {
      return;
    }
  }
  fs.sync_folder(data.folder);
}

// The verdict of the consistency rules on a database whose index is `index` (empty when it has
// none).
database::Consistency checked_consistency(const database::FieldList& fields, std::string_view index,
                                          const database::DataLeads& data) {
  database::Consistency consistency = database::check_consistency(fields, index, data);
  // A stopped append (a record added in VESPRANO, an import) leaves its new data records where
  // the data end marker stood, named by no index entry. Every program reads the database as it
  // was before the append and the next append writes over them: the database is sound.
  if (!consistency.consistent && !index.empty() &&
      database::consistent_but_for_an_unfinished_append(fields, index, data)) {
    consistency.consistent = true;
    consistency.problems.clear();
  }
  return consistency;
}

// A Refusal unless `consistency` says the database `shown_name` keeps the rules.
void require_consistent(const std::string& shown_name, const database::Consistency& consistency) {
  if (consistency.consistent) return;
  throw Refusal{shown_name + " is not consistent (" + consistency.problems.front() +
                "): check it first"};
}

// The bytes a sort reads in one call: whole records, about 64 KiB.
size_t sort_block_length(size_t record_length) {
  constexpr size_t kBlock = 1 << 16;
  return record_length == 0 ? kBlock : std::max<size_t>(kBlock / record_length, 1) * record_length;
}

// The keys of every whole record of the data file at `place`, taken into `empty` in step
// kReadData (run again from the start after a retry): from a mapping of the file while this
// program holds the database's lock (so no program shortens it), else, or where it cannot be
// mapped, from reads in blocks.
RecordKeys read_record_keys(program::Runtime& rt, const files::FilePlace& place,
                            const RecordKeys& empty) {
  const bool locked = rt.files.table[DatabaseLock::kLockFile].has_value();
  return program::run_step(rt, step::kReadData, [&] {
    RecordKeys keys = empty;
    files::FileHandle file(*rt.files.fs);
    file.open(place, files::OpenHow::kRead);
    const uint64_t length = file.size();
    if (const std::string_view mapped = locked ? file.map(length) : std::string_view();
        !mapped.empty()) {
      take_keys(&keys, mapped);
      keys.leads.size = length;
      return keys;
    }
    const size_t block = sort_block_length(keys.record_length);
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

void require_consistent(const LoadedDatabase& db) {
  if (!db.index_place.exists) {
    throw Refusal{shown(db.name) + " has no index file: build its index first"};
  }
  require_consistent(shown(db.name), db.consistency);
}

LoadedDatabase load_database(program::Runtime& rt, const DatabaseName& name) {
  LoadedDatabase db;
  db.name = name;
  db.fields = load_field_list(rt, name);
  db.data_place = existing_data_file(rt, name);
  db.data = read_whole_file(rt, db.data_place, step::kReadData);
  db.index_place = database_file(rt, name, program::DatabaseFile::kIndex);
  if (db.index_place.exists) db.index = read_whole_file(rt, db.index_place, step::kReadIndex);
  db.consistency = program::run_step(rt, step::kCheckConsistency, [&] {
    return checked_consistency(db.fields, db.index, database::data_leads(db.fields, db.data));
  });
  return db;
}

void create_database(program::Runtime& rt, const DatabaseName& name,
                     const std::vector<NewField>& fields, files::LockWait wait,
                     const FirstRecords* first) {
  const std::vector<std::string> problems = field_list_problems(fields);
  if (!problems.empty()) {
    std::string message;
    for (const std::string& problem : problems) message += (message.empty() ? "" : "\n") + problem;
    throw Refusal{message};
  }
  const files::FilePlace header_place = database_file(rt, name, program::DatabaseFile::kHeader);
  const files::FilePlace data_place = database_file(rt, name, program::DatabaseFile::kData);
  const files::FilePlace index_place = database_file(rt, name, program::DatabaseFile::kIndex);
  // Files that a stopped create left behind are made again; anything else is in the way.
  if (header_place.exists || !missing_or_left_by_create(rt, data_place, true) ||
      !missing_or_left_by_create(rt, index_place, false)) {
    throw Refusal{shown(name) + " already exists"};
  }
  // The data file is opened to be written where it stands; the others are renamed into place.
  refuse_if_linked(rt, name, program::DatabaseFile::kData);
  const database::FieldList list = new_field_list(fields);
  // The data file is made empty and locked first, so that no other program opens the database
  // while it is made; then the data file gets its end marker in place, under the lock. Whoever
  // made a file of it in the meantime has it: refused, and the file is left to them.
  DatabaseLock lock(rt);
  program::run_step(rt, step::kWriteNewData, [&] {
    files::FileHandle data(*rt.files.fs);
    data.open(data_place, files::OpenHow::kReadWrite);
  });
  lock_database(name, files::LockKind::kExclusive, wait, &lock);
  // The end marker goes in through the handle that holds the lock (-1, refused by the file
  // system, when the data file went away before it could be locked).
  const auto lock_handle = [&] {
    const std::optional<files::OpenFile>& file = rt.files.table[DatabaseLock::kLockFile];
    return file ? file->handle : -1;
  };
  const uint64_t length = program::run_step(rt, step::kWriteNewData, [&] {
    uint64_t size = 0;
    files::check_disk(rt.files.fs->size(lock_handle(), &size));
    return size;
  });
  if (database_file(rt, name, program::DatabaseFile::kHeader).exists ||
      (length != 0 && !missing_or_left_by_create(
                          rt, database_file(rt, name, program::DatabaseFile::kData), true)) ||
      !missing_or_left_by_create(rt, database_file(rt, name, program::DatabaseFile::kIndex),
                                 false)) {
    throw Refusal{shown(name) + " already exists"};
  }
  // The header comes last: a database is listed only once its other files are there.
  program::undo_on_failure(
      [&] {
        program::run_step(rt, step::kWriteNewData, [&] {
          const std::string marker =
              first != nullptr ? first->data : database::data_end_marker(list.data_length);
          files::check_disk(rt.files.fs->write(lock_handle(), 0, marker));
          // The end marker of a stopped create of other widths may be longer.
          if (length > marker.size()) {
            files::check_disk(rt.files.fs->set_size(lock_handle(), marker.size()));
          }
          files::check_disk(rt.files.fs->sync(lock_handle()));
        });
        write_file_durably(
            rt, index_place,
            first != nullptr ? first->index : database::index_end_marker(list.index_length));
        write_file_durably(rt, header_place, database::header_file_text(list));
      },
      // The failure is reported; a database half made is taken away again.
      [&] { take_back_new_database(*rt.files.fs, header_place, index_place, data_place); });
}

int index_database(program::Runtime& rt, const DatabaseName& name, const Progress& progress,
                   files::LockWait wait) {
  DatabaseLock lock(rt);
  lock_database(name, files::LockKind::kExclusive, wait, &lock);
  const database::FieldList fields = load_field_list(rt, name);
  const files::FilePlace data_place = existing_data_file(rt, name);
  const std::string data = read_whole_file(rt, data_place, step::kReadData);
  const BuiltIndex built =
      program::run_step(rt, step::kBuildIndex, [&] { return build_index(fields, data, progress); });
  if (!built.problem.empty()) throw Refusal{shown(name) + ": " + built.problem};
  write_file_durably(rt, database_file(rt, name, program::DatabaseFile::kIndex), built.bytes);
  return built.records;
}

void sort_database(program::Runtime& rt, const DatabaseName& name,
                   const std::vector<std::string>& field_names, const Progress& progress,
                   files::LockWait wait) {
  DatabaseLock lock(rt);
  lock_database(name, files::LockKind::kExclusive, wait, &lock);
  const database::FieldList fields = load_field_list(rt, name);
  const files::FilePlace data_place = existing_data_file(rt, name);
  std::vector<int> keys;
  for (const std::string& field_name : field_names) {
    const auto found = std::find(fields.names.begin(), fields.names.end(), field_name);
    if (found == fields.names.end()) {
      throw Refusal{cp437_to_utf8(field_name) + " is not a field of " + shown(name) + " (" +
                    field_names_text(fields) + ")"};
    }
    keys.push_back(static_cast<int>(found - fields.names.begin()));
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

CheckResult check_database(program::Runtime& rt, const DatabaseName& name, files::LockWait wait) {
  DatabaseLock lock(rt);
  lock_database(name, files::LockKind::kShared, wait, &lock);
  const LoadedDatabase db = load_database(rt, name);
  CheckResult result;
  result.fields = db.fields.count;
  const int widest = widest_field(db.fields.count);
  for (int i = 0; i < db.fields.count; ++i) {
    if (db.fields.widths[i] > widest) {
      result.problems.push_back("field " + cp437_to_utf8(db.fields.names[i]) + " is " +
                                std::to_string(db.fields.widths[i]) + " wide, more than the " +
                                std::to_string(widest) + " the record form shows");
    }
  }
  if (!db.index_place.exists) {
    result.problems.push_back("there is no index file " + shown_file(name, "INX"));
    return result;
  }
  result.records = std::max(db.consistency.end_position - 1, 0);
  for (const std::string& problem : db.consistency.problems) result.problems.push_back(problem);
  return result;
}

std::string export_database(program::Runtime& rt, const DatabaseName& name, files::LockWait wait) {
  DatabaseLock lock(rt);
  lock_database(name, files::LockKind::kShared, wait, &lock);
  const LoadedDatabase db = load_database(rt, name);
  require_consistent(db);
  return program::run_step(rt, step::kGatherRecords, [&] {
    return export_csv(db.fields, db.index, db.data, db.consistency.end_position);
  });
}

ImportResult import_database(program::Runtime& rt, const DatabaseName& name,
                             std::string_view csv_text, files::LockWait wait) {
  DatabaseLock lock(rt);
  lock_database(name, files::LockKind::kExclusive, wait, &lock);
  refuse_if_linked(rt, name, program::DatabaseFile::kIndex);  // appended to where it stands
  const LoadedDatabase db = load_database(rt, name);
  // After a stopped append this import writes its own records over the ones left behind.
  require_consistent(db);
  ImportResult result;
  ImportPlan plan =
      program::run_step(rt, step::kPlanImport, [&] { return plan_import(db.fields, csv_text); });
  if (!plan.problems.empty()) {
    result.problems = plan.problems;
    return result;
  }
  const int position = db.consistency.end_position;  // the first new record goes here
  const int room = std::max(kMostRecords - (position - 1), 0);
  const int count = plan.count;
  if (count > room) {
    throw Refusal{"the file holds " + std::to_string(count) + " records and " + shown(name) +
                  " has room for " + std::to_string(room) + " more (" +
                  std::to_string(kMostRecords) + " at most): nothing was added"};
  }
  if (count == 0) return result;

  const int record_length = db.fields.data_length;
  const int entry_length = db.fields.index_length;
  std::string& data_block = plan.data;
  std::string later_entries;
  std::string first_entry;
  program::run_step(rt, step::kPlanImport, [&] {
    later_entries.clear();
    first_entry.clear();
    later_entries.reserve(static_cast<size_t>(count) * static_cast<size_t>(entry_length));
    const auto keys_length = static_cast<size_t>(entry_length - 4);
    for (int i = 0; i < count; ++i) {
      std::string& entry = i == 0 ? first_entry : later_entries;
      entry.append(plan.keys, static_cast<size_t>(i) * keys_length, keys_length);
      entry += database::build_index_entry({}, position + i);  // the four digits alone
    }
    if (data_block.size() == static_cast<size_t>(count) * static_cast<size_t>(record_length)) {
      data_block += database::data_end_marker(record_length);
    }
  });
  const int end = position + count;
  bool entry_on_old_marker = false;
  program::undo_on_failure(
      [&] {
        // Until the entry on the old end marker is written, the old end marker hides everything
        // new.
        write_in_place(rt, db.data_place, offset_of(position, record_length), data_block,
                       step::kAppendData);
        write_in_place(rt, db.index_place, offset_of(end, entry_length),
                       database::index_end_marker(entry_length), step::kAppendIndexEndMarker);
        // The entries go in with "\" in place of the first one's first character, which every
        // reader still takes for the old end marker; the last write changes that one character
        // only, so a power loss in the middle of it cannot leave half an entry.
        write_in_place(rt, db.index_place, offset_of(position, entry_length),
                       database::kEndMarkerChar + first_entry.substr(1) + later_entries,
                       step::kAppendEntries);
        entry_on_old_marker = true;
        write_in_place(rt, db.index_place, offset_of(position, entry_length), first_entry,
                       step::kAppendFirstEntry);
      },
      [&] {
        // The failure is reported. The old end marker of the data file goes back where the index
        // still has its own; once the entry on it may have been written, the new records stay:
        // either index then loads.
        if (!entry_on_old_marker) {
          files::put_back(*rt.files.fs, db.data_place, offset_of(position, record_length),
                          database::data_end_marker(record_length));
        }
      });
  result.added = count;
  return result;
}

database::FieldList read_field_list(program::Runtime& rt, const DatabaseName& name,
                                    files::LockWait wait) {
  DatabaseLock lock(rt);
  lock_database(name, files::LockKind::kShared, wait, &lock);
  return load_field_list(rt, name);
}

}  // namespace manager
