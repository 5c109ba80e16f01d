// SPDX-License-Identifier: MIT
#include "manager/operations/importing.h"

#include <algorithm>

#include "database/formats.h"
#include "files/file_handle.h"
#include "manager/operations/appending.h"
#include "manager/operations/capacity.h"
#include "manager/operations/counted.h"
#include "manager/operations/csv_transfer.h"
#include "manager/operations/database_files.h"
#include "manager/operations/index_building.h"
#include "manager/operations/loaded_database.h"
#include "manager/operations/steps.h"

namespace manager {

// Adds the rows of a CSV text to a database, all or none. import_database holds the exclusive lock
// from loading to appending, so the end position it plans with is the one it appends at.
// plan_import checks the rows first, room_problem words the refusal when they do not fit, and the
// index entries are built in memory before append_records is called.
std::string room_problem(const database::FieldList& fields, const std::string& shown_name,
                         int count, int room) {
  if (count <= room) return {};
  const int most = most_records(fields);
  // The record length is named only when it is what lowers the limit below kMostRecords.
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
  const LoadedDatabase db = load_database(lock, true);  // its index is appended to in place
  // After a stopped append this import writes its own records over the ones left behind.
  require_consistent(db);
  ImportResult result;
  ImportPlan plan = program::run_step(rt, step::kPlanImport,
                                      [&] { return plan_import(db.fields, csv_text, choice); });
  // Problems in the rows are returned in the result, whereas a lack of room is thrown as a
  // Refusal.
  if (!plan.problems.empty()) {
    result.problems = plan.problems;
    return result;
  }
  const int position = db.consistency.end_position;  // the first new record goes here
  // With the end marker at position 101 there are 100 records, so a limit of 500 leaves room for
  // 400. The room is held at 0 should the database already be over its limit.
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
  std::string entries;
  program::run_step(rt, step::kPlanImport, [&] {
    // Running this step again gives the same result: the entries start afresh, and the size test
    // below adds the end marker only while the block holds nothing but the records.
    entries.clear();
    entries.reserve(static_cast<size_t>(count) * static_cast<size_t>(entry_length));
    // The last four bytes of an entry are its record number, the rest its keys. With entries of 10
    // bytes, the keys of row i are the 6 bytes from i * 6 in plan.keys; appended at position 101,
    // the first two rows get numbers 101 and 102.
    const auto keys_length = static_cast<size_t>(entry_length - 4);
    for (int i = 0; i < count; ++i) {
      entries.append(plan.keys, static_cast<size_t>(i) * keys_length, keys_length);
      entries += database::build_index_entry({}, position + i);  // the four digits alone
    }
    if (data_block.size() == static_cast<size_t>(count) * static_cast<size_t>(record_length)) {
      data_block += database::data_end_marker(record_length);
    }
  });
  append_records(lock, db.fields, position, data_block, entries);
  result.added = count;
  return result;
}

}  // namespace manager
