// SPDX-License-Identifier: MIT
#include "manager/operations/repairing.h"

#include <cstddef>
#include <utility>

#include "database/consistency.h"
#include "database/formats.h"
#include "errors/failure.h"
#include "files/errors.h"
#include "files/numbers.h"
#include "files/open_files.h"
#include "manager/operations/counted.h"
#include "manager/operations/cp437_text.h"
#include "manager/operations/database_files.h"
#include "manager/operations/database_rewrite.h"
#include "manager/operations/index_building.h"
#include "manager/operations/loaded_database.h"
#include "manager/operations/steps.h"

namespace manager {

namespace {

size_t offset_of(int position, int length) {
  return static_cast<size_t>(position - 1) * static_cast<size_t>(length);
}

// The data record number an entry names; 0 when it holds none.
int entry_number(std::string_view entry) {
  try {
    return files::round_to_whole(database::index_entry_record_number(entry));
  } catch (const errors::Failure&) {
    return 0;
  }
}

// The entry of data record `number` (1 to 9999, a whole record of `data`) as the formats write it.
std::string entry_of(const database::FieldList& fields, std::string_view data, int number) {
  const std::string_view record =
      data.substr(offset_of(number, fields.data_length), static_cast<size_t>(fields.data_length));
  return database::build_index_entry(database::split_data_record(fields, record), number);
}

// Whether data record `number` of `data` begins with the end marker's character.
bool marker_at(std::string_view data, int number, int length) {
  return data[offset_of(number, length)] == database::kEndMarkerChar;
}

}  // namespace

RepairPlan plan_repair(const database::FieldList& fields, std::string_view data,
                       std::optional<std::string_view> index) {
  RepairPlan plan;
  const int length = fields.data_length;
  const int entry_length = fields.index_length;
  const auto whole = static_cast<int>(data.size() / static_cast<size_t>(length));
  const size_t part = data.size() % static_cast<size_t>(length);
  // A record file grows to the end of the 128-byte unit that holds its last byte, filled with
  // zeros: such a tail is no part record.
  const bool unit_fill = data.size() % files::kUnitBytes == 0 &&
                         data.find_first_not_of('\0', data.size() - part) == std::string_view::npos;
  if (part > 0 && !unit_fill) {
    plan.more_problems.push_back("data file ends in a part record of " +
                                 counted(static_cast<long long>(part), "byte", "bytes") +
                                 ", behind record " + std::to_string(whole));
  }
  const std::string_view index_bytes = index.value_or(std::string_view());
  const database::Consistency rules =
      checked_consistency(fields, index_bytes, database::data_leads(fields, data));
  const int end = index ? rules.end_position : 0;
  // Index keys unlike their records are among the problems, though the rules hold.
  if (index && rules.consistent && rules.problems.empty() && (part == 0 || unit_fill)) {
    plan.records = end - 1;
    return plan;
  }
  plan.needed = true;

  // The records of the database: those before the index's end marker where the data file holds
  // them all, else those before the data file's own end marker (all of its whole records when it
  // has none: it was cut short).
  int first_marker = 0;
  for (int number = 1; number <= whole && first_marker == 0; ++number) {
    if (marker_at(data, number, length)) first_marker = number;
  }
  int records = first_marker > 0 ? first_marker - 1 : whole;
  if (end > 0 && end - 1 <= records) {
    records = end - 1;
  } else if (end > 0 && first_marker > 0) {
    plan.refusal = "the data file's end marker stands at position " + std::to_string(first_marker) +
                   ", before the index's at " + std::to_string(end) +
                   ": which records belong to the database cannot be told";
    return plan;
  }
  if (records > kMostRecords) {
    plan.refusal = "the data file holds " + std::to_string(records) + " records, more than " +
                   std::to_string(kMostRecords);
    return plan;
  }
  plan.records = records;

  // The data file: whole records only (and the zeros of its last unit), the end marker behind the
  // records.
  const size_t whole_bytes = static_cast<size_t>(whole) * static_cast<size_t>(length);
  if (!unit_fill) plan.cut_bytes = std::string(data.substr(whole_bytes));
  plan.data = std::string(data.substr(0, unit_fill ? data.size() : whole_bytes));
  const std::string marker = database::data_end_marker(length);
  if (records + 1 > whole) {
    plan.data.resize(whole_bytes);
    plan.data += marker;
    plan.end_marker_restored = true;
  } else if (!marker_at(plan.data, records + 1, length)) {
    plan.data.replace(offset_of(records + 1, length), marker.size(), marker);
    plan.end_marker_restored = true;
  }

  // The index: the sound entries in their order (each naming a record of the database not named
  // before; its keys made from that record), then the records none of them names, in data order.
  const int entries = end > 0 ? end - 1
                      : index ? static_cast<int>(index->size() / static_cast<size_t>(entry_length))
                              : 0;
  std::vector<bool> named(static_cast<size_t>(records) + 1, false);
  std::string rebuilt;
  bool all_sound = index.has_value() && end > 0;
  for (int position = 1; position <= entries; ++position) {
    const std::string_view entry =
        index_bytes.substr(offset_of(position, entry_length), static_cast<size_t>(entry_length));
    const int number = entry_number(entry);
    if (number >= 1 && number <= records && !named[static_cast<size_t>(number)]) {
      named[static_cast<size_t>(number)] = true;
      const std::string sound = entry_of(fields, plan.data, number);
      if (sound != entry) ++plan.keys_made;
      rebuilt += sound;
      ++plan.kept_entries;
    } else {
      all_sound = false;
    }
  }
  if (all_sound && plan.kept_entries == records) {
    // Every entry stays where it is; only keys that were not their record's change.
    plan.index = plan.keys_made == 0 ? std::string(index_bytes)
                                     : rebuilt + database::index_end_marker(entry_length);
    return plan;
  }
  for (int number = 1; number <= records; ++number) {
    if (!named[static_cast<size_t>(number)]) rebuilt += entry_of(fields, plan.data, number);
  }
  plan.index = rebuilt + database::index_end_marker(entry_length);
  plan.index_built = true;
  return plan;
}

std::string repair_advice(const RepairPlan& plan) {
  if (plan.refusal.empty()) return "kalidor check --repair fixes this";
  return "kalidor check --repair cannot fix this: " + plan.refusal;
}

namespace {

// A free name beside the data file at `data` for the bytes a repair cuts off: NAME.DTA.PART, else
// NAME.DTA.PART.2 and on. No program lists it or opens it by a typed name (it is no DOS name).
files::FilePlace part_file(program::Runtime& rt, const files::FilePlace& data) {
  return program::run_step(rt, step::kFindFile, [&] {
    for (int count = 1;; ++count) {
      files::FilePlace place = data;
      place.name = data.name + ".PART";
      if (count > 1) {
        place.name += '.';
        place.name += std::to_string(count);
      }
      place.path = place.folder + "/" + place.name;
      files::FileKind kind = files::FileKind::kMissing;
      files::check_disk(rt.files.fs->entry_kind(place.folder, place.name, &kind));
      if (kind == files::FileKind::kMissing) {
        place.exists = false;
        return place;
      }
    }
  });
}

}  // namespace

RepairResult repair_database(program::Runtime& rt, const DatabaseName& name, files::LockWait wait) {
  RepairResult result;
  DatabaseLock lock(rt);
  // A replace a stopped program left is finished or undone as the database is opened: the first
  // of the repair's changes. Until the repair reports them, its note stays with the program's
  // others, told even when the repair then refuses or fails.
  const size_t notes = rt.notes.size();
  lock_database(name, files::LockKind::kExclusive, wait, &lock);
  const auto take_notes = [&] {
    for (size_t i = notes; i < rt.notes.size(); ++i) {
      std::string note = std::move(rt.notes[i]);
      const std::string prefix = shown(name) + ": ";
      if (note.starts_with(prefix)) note.erase(0, prefix.size());
      result.changes.push_back(std::move(note));
    }
    rt.notes.resize(notes);
  };

  const LoadedDatabase db = load_database(lock);
  RepairPlan plan = program::run_step(rt, step::kCheckConsistency, [&] {
    return plan_repair(
        db.fields, db.data,
        db.index_place.exists ? std::optional<std::string_view>(db.index) : std::nullopt);
  });
  result.records = plan.records;
  if (!plan.refusal.empty()) throw Refusal{shown(name) + ": " + plan.refusal};
  if (!plan.needed) {
    take_notes();
    return result;
  }

  std::vector<std::string> made;  // what the repair changes, in its order
  // The bytes cut off are durable beside the database before the data file loses them.
  if (!plan.cut_bytes.empty()) {
    const files::FilePlace kept = part_file(rt, db.data_place);
    write_file_durably(rt, kept, plan.cut_bytes);
    made.push_back("the part record of " +
                   counted(static_cast<long long>(plan.cut_bytes.size()), "byte", "bytes") +
                   " at the data file's end was cut off; its bytes are kept in " +
                   std::string(1, name.drive) + ":" + cp437_to_utf8(kept.name));
  }
  if (plan.end_marker_restored) {
    made.push_back("the data file's end marker was restored at position " +
                   std::to_string(plan.records + 1));
  }
  if (plan.keys_made > 0 && !plan.index_built) {
    made.push_back("the index keys of " + counted(plan.keys_made, "entry", "entries") +
                   " made from their records again");
  }
  if (plan.index_built && !db.index_place.exists) {
    made.push_back("the index was built in data order: " +
                   counted(plan.records, "entry", "entries"));
  } else if (plan.index_built) {
    made.push_back("the index was rebuilt: " + std::to_string(plan.kept_entries) +
                   " of its entries kept in their order, " +
                   counted(plan.records - plan.kept_entries, "record", "records") +
                   " after them in data order");
  }
  const std::string header = read_whole_file(rt, lock.places.header, step::kReadData);
  rewrite_database(lock, {header, std::move(plan.data), std::move(plan.index)});
  take_notes();
  result.changes.insert(result.changes.end(), made.begin(), made.end());
  return result;
}

}  // namespace manager
