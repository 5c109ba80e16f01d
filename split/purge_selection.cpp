// SPDX-License-Identifier: MIT
// The purge: the deleted-record test and the fixed selection that takes every other record.

#include "split/purge_selection.h"

#include "database/formats.h"
#include "split/copy_loop.h"

namespace split {

void purge_selection(Torvalk& t) {
  t.selection.split_field = 1;
  // The empty text is below every value, so neither the pre-filter nor the lower bound skips.
  t.selection.lower_bound.clear();
  t.selection.upper_bound.clear();
}

bool deleted_record(const Torvalk& t) {
  return database::is_deleted_record(field_value(t, 1));
}

}  // namespace split
