// SPDX-License-Identifier: MIT
#pragma once
// The bytes of a database as the programs leave it, built by the tests from its records: the
// header text, the data records in data order and the index in a given order, each file ending in
// its end marker.

#include <string>
#include <vector>

#include "database/field_list.h"
#include "database/formats.h"

namespace testing_support {

struct DatabaseBytes {
  std::string header;  // NAME.HDR
  std::string data;    // NAME.DTA
  std::string index;   // NAME.INX
};

// `records` in data order; the index names them in `index_order` (data record numbers, all in
// order when empty), with the index keys of the values cut or filled to their widths.
inline DatabaseBytes database_bytes(const database::FieldList& fields,
                                    const std::vector<std::vector<std::string>>& records,
                                    std::vector<int> index_order = {}) {
  DatabaseBytes bytes;
  bytes.header = database::header_file_text(fields);
  for (const auto& values : records) bytes.data += database::build_data_record(fields, values);
  bytes.data += database::data_end_marker(fields.data_length);
  if (index_order.empty()) {
    for (size_t i = 0; i < records.size(); ++i) index_order.push_back(static_cast<int>(i) + 1);
  }
  for (int number : index_order) {
    std::vector<std::string> fitted;
    for (int i = 0; i < fields.count; ++i) {
      fitted.push_back(database::fit_to_width(records[number - 1][i], fields.widths[i]));
    }
    bytes.index += database::build_index_entry(fitted, number);
  }
  bytes.index += database::index_end_marker(fields.index_length);
  return bytes;
}

}  // namespace testing_support
