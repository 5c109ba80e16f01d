// SPDX-License-Identifier: MIT
#pragma once
// What a new database may hold: the rules its header must keep so that VESPRANO's record form
// shows every field.

#include <string>
#include <string_view>
#include <vector>

#include "database/field_list.h"

namespace manager {

constexpr int kLongestFieldName = 13;
constexpr int kFieldsInOneColumn = 21;  // more fields than this take the form's two columns

// One field of a new database; the name in the PC character set.
struct NewField {
  std::string name;
  int width = 0;
};

// What is wrong with a field name ("" when nothing): empty, longer than 13 characters, holding a
// control character, or ending in a blank.
std::string field_name_problem(std::string_view name);

// What is wrong with giving a new field `name` behind `fields` ("" when nothing): a field of that
// name is there already.
std::string repeated_name_problem(const std::vector<NewField>& fields, std::string_view name);

// A width typed as text: a whole number from 1, digits only. False when it is none.
bool parse_width(std::string_view text, int* width);

// The widest field the form shows among `field_count` fields: 66 in one column, 26 in two.
int widest_field(int field_count);

// The field list of a header holding `fields`.
database::FieldList new_field_list(const std::vector<NewField>& fields);

// Every problem of a whole field list, one line each (empty when the list can be created): no
// field, more than 42 fields, a bad name, a name given twice, a width below 1 or wider than the
// form shows.
std::vector<std::string> field_list_problems(const std::vector<NewField>& fields);

}  // namespace manager
