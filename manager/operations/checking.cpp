// SPDX-License-Identifier: MIT
#include "manager/operations/checking.h"

#include <algorithm>

#include "manager/operations/cp437_text.h"
#include "manager/operations/database_files.h"
#include "manager/operations/loaded_database.h"
#include "manager/operations/new_database.h"

namespace manager {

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

}  // namespace manager
