// SPDX-License-Identifier: MIT
#pragma once
// Key delivery shared by poll key, read keys and the line reader (console internal).

#include <optional>

#include "console/console.h"
#include "console/keys.h"

namespace console {

// The next delivered key: a pending soft-key character, else the next keystroke with F1-F10
// replaced by the first character of a non-empty soft-key text (the rest becomes pending).
// Ctrl-Break comes as code 3 after stopping the tone and dropping pending characters.
Key next_key(Console& console);
// next_key that ends with no key when the descriptor `other` has something to read first
// (Terminal::wait_key_or_input); pending soft-key characters come before it.
std::optional<Key> next_key_or_input(Console& console, int other);

}  // namespace console
