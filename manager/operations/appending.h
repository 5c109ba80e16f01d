// SPDX-License-Identifier: MIT
#pragma once
// Records appended to a database behind its last one, in an order that every reader takes, at
// every moment, for the database before the append or the one after it.

#include <string_view>

#include "database/field_list.h"
#include "files/drives.h"
#include "program/error_trap.h"

namespace manager {

// Appends records at `position` (the position of the end markers of the database of `fields`
// whose files are at `data_place` and `index_place`; the caller holds its lock): `data_block`
// their data records and a data end marker behind them, `entries` their index entries. The data
// records and both new end markers go first, then the entries with "\" in place of the first
// one's first character, then that character: until the last write the old index end marker
// hides everything new. A failure before the last write puts the old data end marker back.
void append_records(program::Runtime& rt, const database::FieldList& fields,
                    const files::FilePlace& data_place, const files::FilePlace& index_place,
                    int position, std::string_view data_block, std::string_view entries);

}  // namespace manager
