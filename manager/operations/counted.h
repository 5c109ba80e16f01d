// SPDX-License-Identifier: MIT
#pragma once
// A count in words that agree with the number: "1 record", "2 records".

#include <string>
#include <string_view>

namespace manager {

// `count` and then `one` when it is 1, else `many`.
inline std::string counted(int count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace manager
