// SPDX-License-Identifier: MIT
#pragma once
// The escape sequences terminals send for function, cursor and keypad keys (xterm, rxvt, the Linux
// console, with Shift, Ctrl, Alt and Meta), read from the front of the bytes the key decoder holds.

#include <cstddef>
#include <string_view>

#include "console/keys.h"

namespace console {

constexpr char kEsc = '\x1b';
constexpr size_t kMaxSequence = 32;  // a longer sequence is dropped whole, however it arrives

// What the bytes from an ESC on turned out to be.
struct EscapeMatch {
  enum class Kind {
    kIncomplete,  // a prefix of a sequence: more bytes are needed
    kKey,         // a function, cursor or keypad key: `key`
    kUnknown,     // a complete sequence that means nothing here: dropped
    kNone,        // the ESC starts no sequence: it is the Esc key
  };
  Kind kind = Kind::kNone;
  size_t length = 0;  // the bytes of the sequence
  Key key;
};

// The sequence at the front of `bytes`, which begin with ESC. The PC key of a named key with
// modifiers: Alt wins over Ctrl, Ctrl over Shift; ESC before a key's own sequence adds Alt.
EscapeMatch escape_sequence(std::string_view bytes);

}  // namespace console
