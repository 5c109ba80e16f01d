// SPDX-License-Identifier: MIT
#pragma once
// Repairing a database: what the consistency rules find wrong and can be put right without
// guessing, put right through the replace with one commit point. An index that is missing, cut
// short, without its end marker, or with entries that name no record of the database (or one an
// entry before names) is rebuilt keeping the order of its sound entries, the other records after
// them in data order; entries whose keys are not their record's get their record's keys; a part
// record at the data file's end is cut off and kept in a file beside the database; a missing data
// end marker is restored. A header that cannot be read is refused, as is a data end marker that
// stands before the index's (which records are the database's cannot be told).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/field_list.h"
#include "files/file_system.h"
#include "manager/operations/database_name.h"
#include "program/error_trap.h"

namespace manager {

// What a repair of a database's files would change, worked out from their bytes.
struct RepairPlan {
  // Damage the repair puts right that the consistency check of database/ does not name: a part
  // record at the data file's end (other than the zeros that fill its last 128-byte unit).
  std::vector<std::string> more_problems;
  std::string refusal;               // why the database cannot be repaired ("" when it can)
  bool needed = false;               // something is to change
  bool index_built = false;          // the index is new (there was none, or it was rebuilt)
  int kept_entries = 0;              // entries of the old index kept in their order
  int keys_made = 0;                 // of those, entries whose keys were not their record's
  int records = 0;                   // records of the repaired database
  bool end_marker_restored = false;  // the data end marker put in at position records + 1
  std::string cut_bytes;             // the part record cut off the data file's end (or none)
  std::string data;                  // the repaired data file (when needed)
  std::string index;                 // the repaired index file (when needed)
};

// The repair of a database of `fields` whose files hold `data` and `index` (nullopt when there is
// no index file). Nothing is needed when the consistency check finds nothing (a stopped append
// included) and the data file ends in no part record.
RepairPlan plan_repair(const database::FieldList& fields, std::string_view data,
                       std::optional<std::string_view> index);

// What a repair did, one line each, in the order it did it.
struct RepairResult {
  std::vector<std::string> changes;  // empty when there was nothing to repair
  int records = 0;                   // records of the database afterwards
};

// Repairs the database `name` under its lock held alone: a replace a stopped program left is
// finished or undone first (told as a change), then the plan above, the cut bytes written to a
// new file beside the data file (NAME.DTA.PART, or .PART.2 and on when that is taken) before the
// repaired files replace the old ones at one commit point. A Refusal when the header or the data
// file cannot be used or the plan refuses; nothing is changed then.
RepairResult repair_database(program::Runtime& rt, const DatabaseName& name,
                             files::LockWait wait = files::LockWait::kTry);

// What fixes a problem of the files of a database whose repair plan is `plan`:
// "kalidor check --repair fixes this", or why it cannot.
std::string repair_advice(const RepairPlan& plan);

}  // namespace manager
