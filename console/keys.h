// SPDX-License-Identifier: MIT
#pragma once
// PC key codes: a character code 1-255, or an extended key (code 0 and a scan code).

#include <cstdint>

namespace console {

// Scan codes the programs and the line reader use.
namespace scan {
constexpr uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF10 = 68;
constexpr uint8_t kAltF1 = 104, kAltF3 = 106, kAltF5 = 108, kAltF10 = 113;
constexpr uint8_t kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77, kEnd = 79;
constexpr uint8_t kDown = 80, kPageDown = 81, kIns = 82, kDel = 83;
constexpr uint8_t kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117, kCtrlHome = 119;
constexpr uint8_t kShiftF1 = 84;  // Shift-F1..F10 = 84..93
}  // namespace scan

// One keystroke as the keyboard delivers it.
struct Key {
  uint8_t code = 0;       // character code 1-255, or 0 for an extended key
  uint8_t scan = 0;       // scan code of an extended key
  bool is_break = false;  // Ctrl-Break (or Ctrl-C): delivered as code 3

  bool extended() const { return code == 0 && !is_break; }
  bool operator==(const Key&) const = default;
};

inline Key char_key(uint8_t code) {
  return Key{code, 0, code == 3};
}
inline Key extended_key(uint8_t scan_code) {
  return Key{0, scan_code, false};
}
inline Key break_key() {
  return Key{3, 0, true};
}

}  // namespace console
