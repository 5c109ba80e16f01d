// SPDX-License-Identifier: MIT
#include "manager/operations/new_database.h"

#include <algorithm>

#include "database/formats.h"
#include "manager/operations/cp437_text.h"

namespace manager {

// Checks the names and widths proposed for a new database and turns a list of them into a header's
// field list. The checks of a single name return a message, empty when nothing is wrong, and
// field_list_problems gathers the messages for the whole list instead of stopping at the first.
// new_field_list checks nothing itself, so the checks have to come before it.
std::string field_name_problem(std::string_view name) {
  // Has to stay ahead of name.back() below, which needs at least one character.
  if (name.empty()) return "the field name is empty";
  if (name.size() > static_cast<size_t>(kLongestFieldName)) {
    return "the field name " + cp437_to_utf8(name) + " is longer than 13 characters";
  }
  for (char c : name) {
    if (is_control_code(static_cast<unsigned char>(c))) {
      return "the field name holds a control character";
    }
  }
  // A CSV header row gives the name without its trailing blanks, which would then name another
  // field or none.
  if (name.back() == ' ') {
    return "the field name '" + cp437_to_utf8(name) + "' ends in a blank";
  }
  return {};
}

std::string repeated_name_problem(const std::vector<NewField>& fields, std::string_view name) {
  for (size_t j = 0; j < fields.size(); ++j) {
    // An empty name is passed over because field_name_problem already reports it.
    if (!name.empty() && fields[j].name == name) {
      return "the name " + cp437_to_utf8(name) + " is the name of field " + std::to_string(j + 1) +
             " already";
    }
  }
  return {};
}

bool parse_width(std::string_view text, int* width) {
  if (text.empty()) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    // The cap keeps long input from overflowing: "1234567" reaches 99999 at its sixth digit and
    // stays there, still a number but too wide for the form.
    value = std::min(value * 10 + (c - '0'), 99999);  // far past any width the form shows
  }
  // Turns away "0" and "000"; `*width` is left untouched on every failure.
  if (value < 1) return false;
  *width = value;
  return true;
}

int widest_field(int field_count) {
  // 21 fields may be 66 wide, 22 only 26.
  return field_count > kFieldsInOneColumn ? 26 : 66;
}

database::FieldList new_field_list(const std::vector<NewField>& fields) {
  std::vector<std::string> names;
  std::vector<int> widths;
  for (const NewField& field : fields) {
    names.push_back(field.name);
    widths.push_back(field.width);
  }
  return database::make_field_list(std::move(names), std::move(widths));
}

std::vector<std::string> field_list_problems(const std::vector<NewField>& fields) {
  std::vector<std::string> problems;
  const int count = static_cast<int>(fields.size());
  if (count == 0) problems.push_back("a database needs at least one field");
  if (count > database::kMaxFields) {
    problems.push_back(std::to_string(count) + " fields are more than the 42 the form holds");
  }
  // The limit follows from the whole list: adding a 22nd field makes a width of 40, fine until
  // then, a problem.
  const int widest = widest_field(count);
  for (int i = 0; i < count; ++i) {
    const std::string where = "field " + std::to_string(i + 1) + ": ";
    if (std::string name = field_name_problem(fields[i].name); !name.empty()) {
      problems.push_back(where + name);
    }
    // Looking only at earlier fields reports a repeated pair once, on the later one: for X, Y, X
    // field 3 is told that X is the name of field 1.
    const std::vector<NewField> before(fields.begin(), fields.begin() + i);
    if (std::string repeated = repeated_name_problem(before, fields[i].name); !repeated.empty()) {
      problems.push_back(where + repeated);
    }
    if (fields[i].width < 1) {
      problems.push_back(where + "the width must be a whole number from 1");
    } else if (fields[i].width > widest) {
      problems.push_back(where + "the width " + std::to_string(fields[i].width) +
                         " is more than the " + std::to_string(widest) + " the form shows" +
                         (count > kFieldsInOneColumn ? " with more than 21 fields" : ""));
    }
  }
  return problems;
}

}  // namespace manager
