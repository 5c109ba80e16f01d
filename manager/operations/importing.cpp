// SPDX-License-Identifier: MIT
#include "manager/operations/importing.h"

#include <algorithm>

#include "database/formats.h"
#include "files/file_handle.h"
#include "manager/operations/capacity.h"
#include "manager/operations/counted.h"
#include "manager/operations/csv_transfer.h"
#include "manager/operations/database_files.h"
#include "manager/operations/index_building.h"
#include "manager/operations/loaded_database.h"
#include "manager/operations/steps.h"

namespace manager {

namespace {

size_t offset_of(int position, int length) {
  return static_cast<size_t>(position - 1) * static_cast<size_t>(length);
}

}  // namespace

std::string room_problem(const database::FieldList& fields, const std::string& shown_name,
                         int count, int room) {
  if (count <= room) return {};
  const int most = most_records(fields);
  const std::string limit = most < kMostRecords
                                ? std::to_string(most) + " at most for records of " +
                                      std::to_string(fields.data_length) + " bytes"
                                : std::to_string(kMostRecords) + " at most";
  return "the file holds " + records_counted(count) + " and " + shown_name + " has room for " +
         std::to_string(room) + " more (" + limit + "): nothing was added";
}

ImportResult import_database(program::Runtime& rt, const DatabaseName& name,
                             std::string_view csv_text, files::LockWait wait,
                             const ImportChoice& choice) {
  DatabaseLock lock(rt);
  lock_database(name, files::LockKind::kExclusive, wait, &lock);
  refuse_if_linked(rt, name, program::DatabaseFile::kIndex);  // appended to where it stands
  const LoadedDatabase db = load_database(rt, name);
  // After a stopped append this import writes its own records over the ones left behind.
  require_consistent(db);
  ImportResult result;
  ImportPlan plan = program::run_step(rt, step::kPlanImport,
                                      [&] { return plan_import(db.fields, csv_text, choice); });
  if (!plan.problems.empty()) {
    result.problems = plan.problems;
    return result;
  }
  const int position = db.consistency.end_position;  // the first new record goes here
  const int room = std::max(most_records(db.fields) - (position - 1), 0);
  const int count = plan.count;
  if (const std::string problem = room_problem(db.fields, shown(name), count, room);
      !problem.empty()) {
    throw Refusal{problem};
  }
  result.cut_values = plan.cut_values;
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

}  // namespace manager
