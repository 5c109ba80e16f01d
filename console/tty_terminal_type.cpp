// Kept apart: <term.h> defines macros with everyday names (lines, columns, tab, ...).

#include "console/tty_terminal_type.h"

#include <curses.h>
#include <term.h>

#include <cerrno>

namespace console {

TerminalTypeCheck check_terminal_type(const char* term, int fd) {
  if (term == nullptr || *term == '\0') return TerminalTypeCheck::kNotSet;
  int found = 0;
  errno = 0;
  if (setupterm(term, fd, &found) != OK) {
    // terminfo tells a missing description from a hard-copy one, not from a failed allocation;
    // that one leaves ENOMEM behind.
    if (errno == ENOMEM) return TerminalTypeCheck::kOutOfMemory;
    if (found == 1) return TerminalTypeCheck::kCannotPlaceCursor;
    if (found == -1) return TerminalTypeCheck::kNoDescriptions;
    return TerminalTypeCheck::kUnknown;
  }
  const bool places_cursor = cursor_address != nullptr;
  del_curterm(cur_term);
  return places_cursor ? TerminalTypeCheck::kUsable : TerminalTypeCheck::kCannotPlaceCursor;
}

}  // namespace console
