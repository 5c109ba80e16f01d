#pragma once
// The consistency rules that the readers of a database rely on, checked over the bytes of its
// index and data files: KALIDOR's check, and the tests' proof that a run left a database sound.

#include <string>
#include <string_view>
#include <vector>

#include "database/field_list.h"

namespace database {

// The consistency rules the readers rely on, checked over the three files' bytes.
struct Consistency {
  bool consistent = false;
  int end_position = 0;               // position of the index end marker (0 when none)
  std::vector<std::string> problems;  // one line each, empty when consistent
};
Consistency check_consistency(const FieldList& fields, std::string_view index_bytes,
                              std::string_view data_bytes);

// The records of a consistent database in index order, each as its field values: what every
// reader finds in it (none for a database that is not consistent).
std::vector<std::vector<std::string>> records_in_index_order(const FieldList& fields,
                                                             std::string_view index_bytes,
                                                             std::string_view data_bytes);

}  // namespace database
