// SPDX-License-Identifier: MIT
#include "console/screen.h"

namespace console {

// Collects one row's character codes, leaving out attributes; the row must be 1-25, as at() checks
// nothing.
std::string Screen::row_text(int row) const {
  std::string text;
  text.reserve(kColumns);
  for (int column = 1; column <= kColumns; ++column) {
    text.push_back(static_cast<char>(at(row, column).code));
  }
  return text;
}

}  // namespace console
