// SPDX-License-Identifier: MIT
#pragma once
// Records appended to a database behind its last one, in an order that every reader takes, at
// every moment, for the database before the append or the one after it.

#include <string_view>

#include "database/field_list.h"
#include "manager/operations/database_files.h"

namespace manager {

// Appends records at `position` (the position of the end markers of the database of `fields`
// that `lock` holds, written through its data file and its index opened to be written):
// `data_block` their data records and a data end marker behind them, `entries` their index entries.
// The data records and both new end markers go first, then the entries with "\" in place of the
// first one's first character, then that character: until the last write the old index end marker
// hides everything new. A failure before the last write puts the old data end marker back.
void append_records(DatabaseLock& lock, const database::FieldList& fields, int position,
                    std::string_view data_block, std::string_view entries);

}  // namespace manager
