// SPDX-License-Identifier: MIT
#include "manager/operations/capacity.h"

#include <algorithm>
#include <cstdint>

#include "files/open_files.h"
#include "manager/operations/index_building.h"

namespace manager {

int most_records(const database::FieldList& fields) {
  // Record n, the last, starts at (n - 1) x R, below the limit.
  const auto length = static_cast<uint64_t>(std::max(fields.data_length, 1));
  const uint64_t fitting = (files::kRecordOffsetLimit - 1) / length + 1;
  return static_cast<int>(std::min<uint64_t>(fitting, kMostRecords));
}

}  // namespace manager
