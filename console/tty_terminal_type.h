// SPDX-License-Identifier: MIT
#pragma once
// The terminal type named by TERM, read from terminfo once: whether it can show the screen (each
// reason it cannot told apart) and the escape sequences the program draws with.

#include <string>

#include "console/tty_drawing.h"

namespace console {

// What terminfo says about a terminal type.
enum class TerminalTypeCheck {
  kUsable,             // known, and it can place the cursor
  kNotSet,             // TERM is not set
  kUnknown,            // no description of that name, or one too vague to draw with
  kNoDescriptions,     // no terminfo database at all
  kCannotPlaceCursor,  // known, but it prints line by line (a dumb or hard-copy terminal)
  kOutOfMemory,        // terminfo could not be read into memory
};

// How the program draws on a terminal type, and what it sends when it takes the terminal over
// and when it gives it back.
struct TerminalType {
  TerminalSequences sequences;
  // The keypad in transmit mode, no wrap at the margin, the line-drawing characters ready where
  // they are used.
  std::string take_over;
  // The attributes off, the cursor shown in the terminal's own shape, the margin wrapping again,
  // the keypad back in its normal mode, the line-drawing characters off.
  std::string give_back;
  bool linux_console = false;
  int described_rows = 0;  // the size the description gives, 0 when none
  int described_columns = 0;
};

// Reads the description of `term` (null: TERM is not set) for the terminal on `fd` and, when it
// is usable, fills `type` for glyphs in `set`; the description stays loaded for `type`'s moves,
// which format with it. Every string is sent as tputs makes it: padding never goes out as text.
TerminalTypeCheck load_terminal_type(const char* term, int fd, CharacterSet set,
                                     TerminalType& type);

// Lets go of the description load_terminal_type() read; the moves of its type no longer work.
void unload_terminal_type();

}  // namespace console
