// SPDX-License-Identifier: MIT
#include "errors/printable.h"

namespace errors {

// Copies the text byte by byte, writing a control byte as four characters, so byte 27 becomes \x1B
// (27 >> 4 is 1, 27 & 15 is 11).
std::string printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, a UTF-8 byte would be negative and pass for a control byte below 32.
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127) {
      shown += "\\x";
      shown += kHex[code >> 4];
      shown += kHex[code & 15];
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace errors
