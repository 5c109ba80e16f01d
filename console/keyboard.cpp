// SPDX-License-Identifier: MIT
// Key delivery: soft-key texts, Ctrl-Break, poll key and read keys.

#include "console/key_delivery.h"

namespace console {

namespace {

// A keystroke as it is delivered: Ctrl-Break stops the tone and drops pending characters; F1-F10
// with a soft-key text give its first character and leave the rest pending.
Key delivered(Console& console, Key key) {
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

// The next pending soft-key character, if any.
std::optional<Key> pending_key(Console& console) {
  if (console.pending.empty()) return std::nullopt;
  auto code = static_cast<uint8_t>(console.pending.front());
  console.pending.erase(0, 1);
  return Key{code, 0, false};
}

// A key of poll key and read keys: Ctrl-Break ends the program where it always stops it.
Key read(Console& console, const Key& key) {
  if (key.is_break && console.break_always_stops) stop_on_break(console);
  return key;
}

std::string key_text(const Key& key) {
  if (key.extended()) return std::string{'\0', static_cast<char>(key.scan)};
  return std::string(1, static_cast<char>(key.code));
}

}  // namespace

Key next_key(Console& console) {
  if (std::optional<Key> pending = pending_key(console)) return *pending;
  return delivered(console, console.terminal->wait_key(console.screen));
}

std::optional<Key> next_key_or_input(Console& console, int other) {
  if (std::optional<Key> pending = pending_key(console)) return pending;
  const std::optional<Key> key = console.terminal->wait_key_or_input(console.screen, other);
  if (!key) return std::nullopt;
  return delivered(console, *key);
}

std::string poll_key(Console& console) {
  return key_text(read(console, next_key(console)));
}

std::optional<std::string> poll_key_or_input(Console& console, int other) {
  const std::optional<Key> key = next_key_or_input(console, other);
  if (!key) return std::nullopt;
  return key_text(read(console, *key));
}

char32_t take_refused_character(Console& console) {
  return console.terminal->take_refused_character();
}

std::string read_keys(Console& console, int count) {
  std::string keys;
  for (int i = 0; i < count; ++i)
    keys.push_back(static_cast<char>(read(console, next_key(console)).code));
  return keys;
}

}  // namespace console
