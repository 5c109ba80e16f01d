// SPDX-License-Identifier: MIT
#pragma once
// The consistency rules that the readers of a database rely on, checked over the bytes of its
// index and data files: KALIDOR's check, and the tests' proof that a run left a database sound.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/field_list.h"

namespace database {

// The consistency rules the readers rely on, checked over the three files' bytes, and the index
// keys of each entry compared with the record it names.
struct Consistency {
  bool consistent = false;  // the rules hold
  int end_position = 0;     // position of the index end marker (0 when none)
  // One line each: every rule broken, and every entry whose index keys are not the first two
  // characters of the fields of its record (a split's range takes them from the index, but no
  // reader relies on them to find a record: such an entry alone leaves the database consistent).
  // Empty when there is nothing to report.
  std::vector<std::string> problems;
};
Consistency check_consistency(const FieldList& fields, std::string_view index_bytes,
                              std::string_view data_bytes);

// What the consistency rules read of a data file: its length, the first byte of each of its
// whole records and their index keys, so a reader that takes only some bytes of each record can
// check them too.
struct DataLeads {
  uint64_t size = 0;   // the data file's length in bytes
  std::string firsts;  // byte 0 of whole record 1, 2, ... (all of them)
  // The index keys of whole record 1, 2, ... as an entry holds them (two bytes a field), all of
  // them; or empty, and the keys of the entries are then not compared.
  std::string keys;
  // With the keys: for whole record 1, 2, ... whether it is a deleted record ('1') or not ('0').
  // Its keys are not compared: every copy leaves it out whatever they hold, and a stopped delete
  // marks the data record before its keys.
  std::string deleted;
};
// The leads of the data file `data_bytes` of records of `fields`.
DataLeads data_leads(const FieldList& fields, std::string_view data_bytes);
// The rules over the leads of a data file: the same result as over its bytes.
Consistency check_consistency(const FieldList& fields, std::string_view index_bytes,
                              const DataLeads& data);

// Whether the database breaks no rule but that of the data end marker: what a stop between an
// append's first data record and its index entry on the old end marker leaves. The new records
// stand where the data end marker stood, named by no entry: every reader finds the database as
// it was before the append, and the next append writes over them.
bool consistent_but_for_an_unfinished_append(const FieldList& fields, std::string_view index_bytes,
                                             std::string_view data_bytes);
bool consistent_but_for_an_unfinished_append(const FieldList& fields, std::string_view index_bytes,
                                             const DataLeads& data);

// The records of a consistent database (or one with an unfinished append) in index order, each as
// its field values: what every reader finds in it (none for a database that is not consistent).
std::vector<std::vector<std::string>> records_in_index_order(const FieldList& fields,
                                                             std::string_view index_bytes,
                                                             std::string_view data_bytes);

}  // namespace database
