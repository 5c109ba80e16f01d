// SPDX-License-Identifier: MIT
#include "manager/command_line/field_operands.h"

#include "manager/operations/cp437_text.h"
#include "manager/operations/database_files.h"

namespace manager {

// Turns a NAME:WIDTH word into a field and back, changing the name between UTF-8 and CP437 on the
// way. Splitting at the last colon lets a name hold colons itself: "A:B:12" is the field "A:B" of
// width 12.
NewField field_operand(const std::string& operand, size_t position) {
  const std::string where = "field " + std::to_string(position) + ": ";
  const std::string::size_type colon = operand.rfind(':');
  if (colon == std::string::npos) throw Refusal{where + "'" + operand + "' is not NAME:WIDTH"};
  NewField field;
  std::string problem;
  if (!utf8_to_cp437(operand.substr(0, colon), &field.name, &problem)) {
    throw Refusal{where + "the name " + problem};
  }
  if (!parse_width(operand.substr(colon + 1), &field.width)) field.width = 0;
  return field;
}

std::string operand_of(const NewField& field) {
  return cp437_to_utf8(field.name) + ":" + std::to_string(field.width);
}

}  // namespace manager
