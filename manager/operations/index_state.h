// SPDX-License-Identifier: MIT
#pragma once
// What a database's index says of its order: sorted on a field, in data order, missing or
// damaged. A pure procedure over the bytes of the files.

#include <string>
#include <string_view>

#include "database/consistency.h"
#include "database/field_list.h"

namespace manager {

// The index state as the manager shows it: "no index" (`has_index` false), "damaged" (the
// database breaks a consistency rule), "sorted on CITY" (the entries stand in text order of the
// first field whose values never fall from one entry to the next; names in UTF-8), "in data
// order" (the entries name records 1, 2, 3 ... or hold at most one record), or "in its own
// order" (neither).
std::string index_state(const database::FieldList& fields, bool has_index, std::string_view index,
                        std::string_view data, const database::Consistency& consistency);

}  // namespace manager
