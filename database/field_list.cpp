// SPDX-License-Identifier: MIT
#include "database/field_list.h"

#include <stdexcept>
#include <utility>

namespace database {

// Derives both record lengths from the fields: widths 10 and 5 give a data_length of 16 and, with
// two fields, an index_length of 8.
FieldList make_field_list(std::vector<std::string> names, std::vector<int> widths) {
  if (names.size() != widths.size()) {
    throw std::invalid_argument("a field list needs one width per name");
  }
  FieldList fields;
  fields.count = static_cast<int>(names.size());
  fields.names = std::move(names);
  fields.widths = std::move(widths);
  fields.data_length = 1;
  for (int width : fields.widths) fields.data_length += width;
  fields.index_length = 2 * fields.count + 4;
  return fields;
}

}  // namespace database
