// SPDX-License-Identifier: MIT
#include "manager/operations/exporting.h"

#include "manager/operations/cp437_text.h"
#include "manager/operations/database_files.h"
#include "manager/operations/field_choice.h"
#include "manager/operations/loaded_database.h"
#include "manager/operations/steps.h"

namespace manager {

// Turns a request made in words into field numbers and writes the matching records out as text.
// export_database takes a shared lock, loads the database and refuses an inconsistent one; only
// then can export_shape resolve names and positions, because it needs the loaded fields. The shape
// and the index's end position then go to export_records, which makes the text.
ExportShape export_shape(const database::FieldList& fields, const ExportRequest& request,
                         const std::string& shown_name) {
  ExportShape shape;
  if (request.fields.empty()) {
    for (int i = 0; i < fields.count; ++i) shape.fields.push_back(i);
  } else {
    shape.fields = chosen_fields(fields, request.fields, shown_name);
  }
  for (const std::string& where : request.where) {
    const std::string::size_type equals = where.find('=');
    if (equals == std::string::npos) {
      throw Refusal{"'" + cp437_to_utf8(where) + "' is not FIELD=PATTERN"};
    }
    // Only the first "=" splits: "CITY=A=B" asks field CITY for the pattern "A=B", and "CITY="
    // gives an empty pattern.
    shape.where.push_back(
        {chosen_field(fields, where.substr(0, equals), shown_name), where.substr(equals + 1)});
  }
  shape.deleted = request.deleted;
  shape.header = request.header;
  shape.format = request.format;
  shape.order = request.order;
  return shape;
}

std::string export_database(program::Runtime& rt, const DatabaseName& name, files::LockWait wait,
                            const ExportRequest& request) {
  DatabaseLock lock(rt);
  lock_database(name, files::LockKind::kShared, wait, &lock);
  const LoadedDatabase db = load_database(lock);
  require_consistent(db);
  const ExportShape shape = export_shape(db.fields, request, shown(name));
  return program::run_step(rt, step::kGatherRecords, [&] {
    return export_records(db.fields, db.index, db.data, db.consistency.end_position, shape);
  });
}

}  // namespace manager
