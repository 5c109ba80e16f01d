// SPDX-License-Identifier: MIT
#pragma once
// A field named on a command or on the screen: by its name in any letter case, or by its
// position, as a CSV header row names it.

#include <string>
#include <string_view>
#include <vector>

#include "database/field_list.h"

namespace manager {

// The field (from 0) that `typed` (PC characters) stands for: the one field fields_named finds;
// else, for a whole number from 1 to the number of fields, the field at that position. A Refusal
// naming the fields of `database_shown` when no field has the name or several do.
int chosen_field(const database::FieldList& fields, std::string_view typed,
                 const std::string& database_shown);

// The fields of a list such as "NAME,3,city" (PC characters), chosen as chosen_field does, in
// the order given.
std::vector<int> chosen_fields(const database::FieldList& fields, std::string_view list,
                               const std::string& database_shown);

// The fields (from 0) that `name` may stand for: those of exactly that name; else those whose name
// differs from it in letter case only; else the numeric fields whose name is it and "#".
std::vector<int> fields_named(const database::FieldList& fields, std::string_view name);

// The field names in UTF-8, "NAME, CITY, ZIP#", for messages.
std::string field_names_text(const database::FieldList& fields);

}  // namespace manager
