// SPDX-License-Identifier: MIT
// Numbered names and values for fixtures ("P7", "D1001").
#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// `text` followed by `number` in decimal: numbered("P", 7) is "P7". Built by appending; GCC 12
// at -O3 takes the insert of "P" + std::to_string(7), inlined in a loop, for an overlapping copy
// (-Wrestrict).
inline std::string numbered(std::string_view text, int number) {
  std::string result(text);
  result += std::to_string(number);
  return result;
}

}  // namespace testing_support
