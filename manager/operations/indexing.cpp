// SPDX-License-Identifier: MIT
#include "manager/operations/indexing.h"

#include "manager/operations/database_files.h"
#include "manager/operations/steps.h"

namespace manager {

// Reads the field list and data under one exclusive lock and builds the whole index in memory
// before the index file is written; the entries of an existing index play no part in the result.
int index_database(program::Runtime& rt, const DatabaseName& name, const Progress& progress,
                   files::LockWait wait) {
  DatabaseLock lock(rt);
  lock_database(name, files::LockKind::kExclusive, wait, &lock);
  const database::FieldList fields = load_field_list(lock);
  require_data_file(lock);
  const std::string data = read_data(lock, step::kReadData);
  const BuiltIndex built =
      program::run_step(rt, step::kBuildIndex, [&] { return build_index(fields, data, progress); });
  // Refusing ahead of begin_writes leaves the old index file as it was.
  if (!built.problem.empty()) throw Refusal{shown(name) + ": " + built.problem};
  begin_writes(lock);
  write_file_durably(rt, lock.places.index, built.bytes);
  return built.records;
}

}  // namespace manager
