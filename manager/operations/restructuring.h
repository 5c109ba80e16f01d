// SPDX-License-Identifier: MIT
#pragma once
// Changing a database's fields: old fields kept (widened, narrowed, renamed, moved), new empty
// ones added, the rest dropped, each record rewritten in its place with its deleted mark, and the
// index in its order with its keys made from the new fields. Written through the replace with one
// commit point, so a failure leaves the old database whole.

#include <string>
#include <vector>

#include "files/file_system.h"
#include "manager/operations/database_name.h"
#include "manager/operations/new_database.h"
#include "program/error_trap.h"

namespace manager {

// One field of the new list as it is asked for: `field` the new name and width (PC characters),
// `from` the old field whose values it takes ("" for a new, empty field).
struct RestructuredField {
  NewField field;
  std::string from;
};

// The field named `text` (PC characters) in a new list over the old fields `old_names`: the old
// field of that name kept under it; else, where `text` holds "=", NEW=OLD (split at the first
// "="), the old field OLD renamed NEW; else a new, empty field.
RestructuredField restructured_field(const std::vector<std::string>& old_names,
                                     const std::string& text, int width);

struct RestructureOptions {
  bool cut = false;      // values longer than their new width are cut, not refused
  bool dry_run = false;  // everything is worked out and checked, nothing is written
};

struct RestructureResult {
  std::vector<NewField> old_fields;
  std::vector<RestructuredField> new_fields;
  int records = 0;     // records of the database
  int values_cut = 0;  // values cut to their new width (with `cut`)
  // With `dry_run`: why the records refuse the change, one line each ("" when they take it).
  std::string refusal;
};

// Gives the database `name` the fields of `fields` (each NAME as restructured_field takes it),
// held alone. Refused with nothing changed: a database that is not consistent or has no index; a
// new list that create would refuse; an OLD that is no field; values longer than their new width
// (naming the fields and the positions of the records), unless `cut`; values that a new numeric
// field does not take; a record that would read as deleted or as an end marker and was neither.
// Deleted records stay deleted: their new field 1 is all "/". With `dry_run` nothing is written,
// and what the records refuse is given in the result's `refusal`, so that the lists can be shown
// beside it.
RestructureResult restructure_database(program::Runtime& rt, const DatabaseName& name,
                                       const std::vector<NewField>& fields,
                                       const RestructureOptions& options,
                                       files::LockWait wait = files::LockWait::kTry);

// The old and the new field lists side by side, one line each, FIELD:WIDTH in UTF-8: each new
// field beside the old one it comes from ("-" for a new field), then each old field dropped
// beside "(dropped)"; a first line of column titles.
std::vector<std::string> field_lists_side_by_side(const RestructureResult& result);

}  // namespace manager
