#pragma once
// Whether the terminal type named by TERM can show the screen, asked of terminfo before ncurses
// starts, so that each reason a terminal cannot be used is told apart.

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

// Checks the type `term` (null: TERM is not set) for the terminal on `fd`.
TerminalTypeCheck check_terminal_type(const char* term, int fd);

}  // namespace console
