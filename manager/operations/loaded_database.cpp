// SPDX-License-Identifier: MIT
#include "manager/operations/loaded_database.h"

#include "manager/operations/steps.h"

namespace manager {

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

void require_consistent(const std::string& shown_name, const database::Consistency& consistency) {
  if (consistency.consistent) return;
  throw Refusal{shown_name + " is not consistent (" + consistency.problems.front() +
                "): check it first"};
}

void require_consistent(const LoadedDatabase& db) {
  if (!db.index_place.exists) {
    throw Refusal{shown(db.name) + " has no index file: build its index first"};
  }
  require_consistent(shown(db.name), db.consistency);
}

LoadedDatabase load_database(DatabaseLock& lock, bool index_to_write) {
  LoadedDatabase db;
  db.name = lock.name;
  db.fields = load_field_list(lock);
  require_data_file(lock);
  db.data_place = lock.places.data;
  db.data = read_data(lock, step::kReadData);
  db.index_place = lock.places.index;
  open_index(lock, index_to_write);
  if (db.index_place.exists) db.index = read_index(lock, step::kReadIndex);
  db.consistency = program::run_step(lock.rt, step::kCheckConsistency, [&] {
    return checked_consistency(db.fields, db.index, database::data_leads(db.fields, db.data));
  });
  return db;
}

database::FieldList read_field_list(program::Runtime& rt, const DatabaseName& name,
                                    files::LockWait wait) {
  DatabaseLock lock(rt);
  lock_database(name, files::LockKind::kShared, wait, &lock);
  return load_field_list(lock);
}

}  // namespace manager
