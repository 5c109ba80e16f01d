// SPDX-License-Identifier: MIT
#pragma once
// The field list of a database as a program holds it once its header is loaded: the number of
// fields, their names and widths, and the two record lengths that follow from the widths.

#include <string>
#include <vector>

namespace database {

constexpr int kMaxFields = 42;

struct FieldList {
  int count = 0;                   // N: the number of fields
  std::vector<std::string> names;  // entry i-1: name of field i (a whole header line)
  std::vector<int> widths;         // entry i-1: `field width` of field i
  int data_length = 1;             // R = sum of the widths + 1 (the closing carriage return)
  int index_length = 4;            // X = 2 * N + 4
};

// The field list of these names and widths, its count and record lengths worked out from them.
// The two lists must be equally long (std::invalid_argument otherwise).
FieldList make_field_list(std::vector<std::string> names, std::vector<int> widths);

}  // namespace database
