// SPDX-License-Identifier: MIT
#pragma once
// How many records a database can hold: what import, create and info all go by.

#include "database/field_list.h"

namespace manager {

// The most records a database of `fields` can hold: 9999 (the four digits of a data record
// number), or fewer where its records are so long that VESPRANO could not read the last one
// (record k of a record file can be read only while (k - 1) x R is below 8,388,608 bytes).
int most_records(const database::FieldList& fields);

}  // namespace manager
