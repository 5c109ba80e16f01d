// SPDX-License-Identifier: MIT
#include "manager/operations/index_state.h"

#include <vector>

#include "database/formats.h"
#include "files/numbers.h"
#include "manager/operations/cp437_text.h"

namespace manager {

// Walks the index once, noting whether each entry's record number equals its position and
// collecting the records in index order, then tries the fields in turn for values that never fall.
// The early returns must come first, because the slicing relies on every entry naming a record
// that the data file holds.
std::string index_state(const database::FieldList& fields, bool has_index, std::string_view index,
                        std::string_view data, const database::Consistency& consistency) {
  if (!has_index) return "no index";
  if (!consistency.consistent) return "damaged";
  // Positions count from 1, so an end marker at position 4 leaves 3 entries.
  const int records = consistency.end_position - 1;
  if (records <= 1) return "in data order";
  const auto entry_length = static_cast<size_t>(fields.index_length);
  const auto record_length = static_cast<size_t>(fields.data_length);
  std::vector<std::string_view> in_order;
  bool data_order = true;
  for (int position = 1; position <= records; ++position) {
    const std::string_view entry =
        index.substr(static_cast<size_t>(position - 1) * entry_length, entry_length);
    const int number = files::round_to_whole(database::index_entry_record_number(entry));
    data_order = data_order && number == position;
    in_order.push_back(data.substr(static_cast<size_t>(number - 1) * record_length, record_length));
  }
  size_t start = 0;
  for (int field = 0; field < fields.count; ++field) {
    const auto width = static_cast<size_t>(fields.widths[field]);
    bool sorted = true;
    for (size_t k = 1; k < in_order.size() && sorted; ++k) {
      sorted = in_order[k - 1].substr(start, width) <= in_order[k].substr(start, width);
    }
    // A field whose values are all alike says nothing of the order.
    const bool all_alike =
        in_order.front().substr(start, width) == in_order.back().substr(start, width);
    // In a sorted field equal ends mean equal values throughout, so comparing first and last is
    // enough; without `sorted`, A, C, A would pass as alike.
    if (sorted && !all_alike) return "sorted on " + cp437_to_utf8(fields.names[field]);
    start += width;
  }
  // Reached only when no field qualifies: an index in data order whose cities happen to rise is
  // shown as sorted on that field.
  return data_order ? "in data order" : "in its own order";
}

}  // namespace manager
