// SPDX-License-Identifier: MIT
#pragma once
// A small model of VESPRANO over one database: random sessions of adding, modifying and
// displaying records, typed key by key, and the index and data files they must leave. The model
// holds the files as bytes and the program's values beside them (end position, current
// position, previous record, entry values, what each value area shows) and plays every key on
// them by the rules of the record form, the field editor, the record entry loop, the record
// selection and saving.

#include <cstdint>
#include <string>
#include <vector>

#include "console/keys.h"
#include "database/field_list.h"

namespace testing_support {

// One random session: VESPRANO started on the database at its menu, the keys to type, which end
// with the program's end, and the files as they must be afterwards.
struct ModelSession {
  std::vector<console::Key> keys;
  std::string index;              // the index file's bytes afterwards
  std::string data;               // the data file's bytes afterwards
  std::vector<std::string> what;  // what was done, in order, for a failure's message
};

// The session of `seed` on a database of `fields` whose files hold `index` and `data` (at least
// one record, the end markers behind the last). Field 1 of a record never begins with "\".
ModelSession random_session(const database::FieldList& fields, const std::string& index,
                            const std::string& data, uint32_t seed);

}  // namespace testing_support
