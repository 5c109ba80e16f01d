// SPDX-License-Identifier: MIT
#include "manager/operations/checking.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "manager/operations/cp437_text.h"
#include "manager/operations/database_files.h"
#include "manager/operations/loaded_database.h"
#include "manager/operations/new_database.h"
#include "manager/operations/repairing.h"
#include "manager/operations/steps.h"

namespace manager {

// Gathers everything wrong with one database under a shared lock, which is held until the return.
// The files are loaded once, and the width check, the repair plan and the consistency findings all
// work from that copy. `problems` and `fixes` run in parallel, so a push to one needs a push to
// the other.
CheckResult check_database(program::Runtime& rt, const DatabaseName& name, files::LockWait wait) {
  DatabaseLock lock(rt);
  lock_database(name, files::LockKind::kShared, wait, &lock);
  const LoadedDatabase db = load_database(lock);
  CheckResult result;
  result.fields = db.fields.count;
  const int widest = widest_field(db.fields.count);
  for (int i = 0; i < db.fields.count; ++i) {
    if (db.fields.widths[i] > widest) {
      result.problems.push_back("field " + cp437_to_utf8(db.fields.names[i]) + " is " +
                                std::to_string(db.fields.widths[i]) + " wide, more than the " +
                                std::to_string(widest) + " the record form shows");
      result.fixes.push_back("kalidor restructure narrows it");
    }
  }
  // Each problem of the files says what puts it right.
  const RepairPlan plan = program::run_step(rt, step::kCheckConsistency, [&] {
    // A missing index goes in as nullopt, so that it stays distinct from an index file that is
    // there but empty.
    return plan_repair(
        db.fields, db.data,
        db.index_place.exists ? std::optional<std::string_view>(db.index) : std::nullopt);
  });
  // One advice covers the whole plan, so each problem added through `found` carries the same text.
  const std::string advice = repair_advice(plan);
  const auto found = [&](const std::string& problem) {
    result.problems.push_back(problem);
    result.fixes.push_back(advice);
  };
  if (!db.index_place.exists) {
    found("there is no index file " + shown_file(name, "INX"));
    // `records` stays 0 here, and width problems found above are still returned.
    return result;
  }
  // An end marker at position 5 gives 4 records; a position of 0 would give -1, so it is raised to
  // 0.
  result.records = std::max(db.consistency.end_position - 1, 0);
  for (const std::string& problem : db.consistency.problems) found(problem);
  for (const std::string& problem : plan.more_problems) found(problem);
  return result;
}

}  // namespace manager
