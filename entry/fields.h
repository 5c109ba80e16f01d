// SPDX-License-Identifier: MIT
#pragma once
// The field list of the open database as the record form, the field editor and the saving read
// it: every such read goes through these few accessors, so the way the list is held can change in
// one place. Fields are counted from 1.

#include <cstddef>
#include <string>

#include "entry/vesprano.h"

namespace entry {

// N, the number of fields.
inline int field_count(const Vesprano& v) {
  return v.fields.count;
}

// The name of field k (1 to N): the whole name line of the header file.
inline const std::string& field_name(const Vesprano& v, int k) {
  return v.fields.names[static_cast<size_t>(k - 1)];
}

// The `field width` of field k (1 to N).
inline int field_width(const Vesprano& v, int k) {
  return v.fields.widths[static_cast<size_t>(k - 1)];
}

// R, the length of a data record: the sum of the widths and one carriage return.
inline int data_length(const Vesprano& v) {
  return v.fields.data_length;
}

// X, the length of an index entry: two characters per field and four digits.
inline int index_length(const Vesprano& v) {
  return v.fields.index_length;
}

// Field k is numeric when its name ends with "#".
inline bool numeric_field(const Vesprano& v, int k) {
  const std::string& name = field_name(v, k);
  return !name.empty() && name.back() == '#';
}

}  // namespace entry
