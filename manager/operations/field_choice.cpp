// SPDX-License-Identifier: MIT
#include "manager/operations/field_choice.h"

#include "manager/operations/cp437_text.h"
#include "manager/operations/database_files.h"
#include "manager/operations/letter_case.h"
#include "manager/operations/new_database.h"

namespace manager {

// Finds the field a typed word stands for and words the refusal when it is none or several.
// fields_named sorts the matches by closeness; chosen_field takes a single match, tries the word
// as a position when nothing matches, and otherwise throws. chosen_fields does this for each part
// of a comma list. Fields count from 0 in the code and from 1 in what is typed and shown.
std::vector<int> fields_named(const database::FieldList& fields, std::string_view name) {
  std::vector<int> exact;
  std::vector<int> folded;
  std::vector<int> numeric;
  for (int i = 0; i < fields.count; ++i) {
    const std::string_view field_name = fields.names[i];
    if (field_name == name) exact.push_back(i);
    if (equal_ignoring_letter_case(field_name, name)) folded.push_back(i);
    if (field_name.ends_with('#') && !name.ends_with('#') &&
        equal_ignoring_letter_case(field_name.substr(0, field_name.size() - 1), name)) {
      numeric.push_back(i);
    }
  }
  // The closest group that is not empty wins. With fields "Name" and "NAME", typing "NAME" finds
  // one and "name" finds both; "ZIP" reaches "ZIP#" only when no field is called "ZIP" in any
  // letter case.
  return !exact.empty() ? exact : !folded.empty() ? folded : numeric;
}

std::string field_names_text(const database::FieldList& fields) {
  std::string text;
  for (const std::string& name : fields.names) {
    text += (text.empty() ? "" : ", ") + cp437_to_utf8(name);
  }
  return text;
}

int chosen_field(const database::FieldList& fields, std::string_view typed,
                 const std::string& database_shown) {
  const std::vector<int> named = fields_named(fields, typed);
  if (named.size() == 1) return named[0];
  if (named.empty()) {
    int position = 0;
    // Positions are tried only after names, so a field named "3" is preferred to the third field.
    if (parse_width(typed, &position) && position <= fields.count) return position - 1;
    throw Refusal{cp437_to_utf8(typed) + " is not a field of " + database_shown + " (" +
                  field_names_text(fields) + ")"};
  }
  std::string which;
  // Three matches read as "NAME (1), Name (4) and name (6)".
  for (size_t i = 0; i < named.size(); ++i) {
    which += std::string(i == 0                  ? ""
                         : i + 1 == named.size() ? " and "
                                                 : ", ") +
             cp437_to_utf8(fields.names[named[i]]) + " (" + std::to_string(named[i] + 1) + ")";
  }
  throw Refusal{cp437_to_utf8(typed) + " names several fields of " + database_shown + ": " + which +
                "; give its position"};
}

std::vector<int> chosen_fields(const database::FieldList& fields, std::string_view list,
                               const std::string& database_shown) {
  std::vector<int> chosen;
  // Empty parts are not skipped: "NAME,,city" or a comma at the end hands an empty word to
  // chosen_field. A field named twice is listed twice.
  for (size_t at = 0;;) {
    const size_t comma = list.find(',', at);
    const std::string_view one =
        list.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
    chosen.push_back(chosen_field(fields, one, database_shown));
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  return chosen;
}

}  // namespace manager
