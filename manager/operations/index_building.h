// SPDX-License-Identifier: MIT
#pragma once
// The index of a database built from its data file, or put in the order of one field: pure
// procedures over the bytes of the files.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "database/consistency.h"
#include "database/field_list.h"
#include "database/formats.h"

namespace manager {

constexpr int kMostRecords = 9999;  // the four digits of a data record number

// Told now and then how far a long operation is: `done` of `total` records.
using Progress = std::function<void(int done, int total)>;

// The records of a data file: the number before its first end marker, -1 when it has none
// (a record cut short by the end of the file counts as missing).
int data_records_before_end_marker(const database::FieldList& fields, std::string_view data);

struct BuiltIndex {
  std::string bytes;    // the index file: the entries and the end marker behind them
  int records = 0;      // entries before the end marker
  std::string problem;  // why none could be built ("" when built)
};

// Entries 1, 2, 3 ... for the data records in data-file order up to the data end marker, each
// with the index keys of its values, then the end marker. A problem when the data file has no
// end marker or more than 9999 records.
BuiltIndex build_index(const database::FieldList& fields, std::string_view data,
                       const Progress& progress = {});

// What a sort reads of a data file: of every whole record its first byte (for the consistency
// rules) and the values of the key fields, one after another.
struct RecordKeys {
  struct Place {
    size_t offset = 0;  // in the record
    size_t width = 0;
  };
  std::vector<Place> places;  // the key fields, first key first
  size_t width = 0;           // the bytes of one record's keys: the key fields' widths added
  size_t record_length = 0;
  database::DataLeads leads;  // the data file's length and the first byte of every whole record
  std::string keys;           // record n's keys at (n - 1) * width
};

// Keys of the fields `keys` (from 0) of records of `fields`, none taken yet.
RecordKeys record_keys_of(const database::FieldList& fields, const std::vector<int>& keys);

// Takes the keys of the records `records` holds, whole records of the data file that follow those
// taken before it.
void take_keys(RecordKeys* keys, std::string_view records);

// The index with its entries, bytes unchanged, in text order of the keys of the records they
// name: by the first key, records equal in it by the second, and so on; entries equal in every
// key in their old order; the end marker behind them. The index must be consistent with the data
// file of `keys` (every entry names one of its records), its end marker at `end_position`.
std::string sorted_index(const database::FieldList& fields, std::string_view index,
                         int end_position, const RecordKeys& keys, const Progress& progress = {});

}  // namespace manager
