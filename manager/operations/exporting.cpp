// SPDX-License-Identifier: MIT
#include "manager/operations/exporting.h"

#include "manager/operations/csv_transfer.h"
#include "manager/operations/database_files.h"
#include "manager/operations/loaded_database.h"
#include "manager/operations/steps.h"

namespace manager {

std::string export_database(program::Runtime& rt, const DatabaseName& name, files::LockWait wait) {
  DatabaseLock lock(rt);
  lock_database(name, files::LockKind::kShared, wait, &lock);
  const LoadedDatabase db = load_database(rt, name);
  require_consistent(db);
  return program::run_step(rt, step::kGatherRecords, [&] {
    return export_csv(db.fields, db.index, db.data, db.consistency.end_position);
  });
}

}  // namespace manager
