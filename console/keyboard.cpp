// SPDX-License-Identifier: MIT
// Key delivery: soft-key texts, Ctrl-Break, poll key and read keys.

#include "console/key_delivery.h"

namespace console {

Key next_key(Console& console) {
  if (!console.pending.empty()) {
    auto code = static_cast<uint8_t>(console.pending.front());
    console.pending.erase(0, 1);
    return Key{code, 0, false};
  }
  Key key = console.terminal->wait_key(console.screen);
  if (key.is_break) {
    console.terminal->stop_tone();
    console.pending.clear();
    return break_key();
  }
  if (key.extended() && key.scan >= scan::kF1 && key.scan <= scan::kF10) {
    const std::string& text = console.soft_keys[key.scan - scan::kF1];
    if (!text.empty()) {
      console.pending = text.substr(1);
      return Key{static_cast<uint8_t>(text.front()), 0, false};
    }
  }
  return key;
}

namespace {

// The next key of poll key and read keys.
Key next_key_read(Console& console) {
  const Key key = next_key(console);
  if (key.is_break && console.break_always_stops) stop_on_break(console);
  return key;
}

}  // namespace

std::string poll_key(Console& console) {
  Key key = next_key_read(console);
  if (key.extended()) return std::string{'\0', static_cast<char>(key.scan)};
  return std::string(1, static_cast<char>(key.code));
}

std::string read_keys(Console& console, int count) {
  std::string keys;
  for (int i = 0; i < count; ++i) keys.push_back(static_cast<char>(next_key_read(console).code));
  return keys;
}

}  // namespace console
