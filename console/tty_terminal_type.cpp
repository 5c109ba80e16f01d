// SPDX-License-Identifier: MIT
// Kept apart: <term.h> defines macros with everyday names (lines, columns, tab, ...).

#include "console/tty_terminal_type.h"

#include <curses.h>
#include <term.h>

#include <cerrno>
#include <string_view>

namespace console {
namespace {

// The Linux console's own cursor shapes, and its defaults for the cursor and the bell.
constexpr std::string_view kLinuxUnderlineCursor = "\x1b[?2c";
constexpr std::string_view kLinuxHalfBlockCursor = "\x1b[?4c";
constexpr std::string_view kLinuxDefaults = "\x1b[?0c\x1b[10]\x1b[11]";
// Elsewhere the shapes of DECSCUSR (there is no half block: a block stands for it).
constexpr std::string_view kUnderlineCursor = "\x1b[4 q";
constexpr std::string_view kBlockCursor = "\x1b[2 q";
constexpr std::string_view kDefaultCursor = "\x1b[0 q";

// terminfo marks an absent string with null and one that is not a string capability with -1; both
// become empty, so callers need only test for emptiness.
std::string text(const char* capability) {
  return capability != nullptr && capability != reinterpret_cast<const char*>(-1) ? capability : "";
}

bool present(const char* capability) {
  return !text(capability).empty();
}

// Reads the description setupterm() made current, and type.linux_console, so both must be set
// before the call.
void fill_sequences(TerminalType& type) {
  TerminalSequences& s = type.sequences;
  // Callers count from 1 and terminfo from 0: move_to(25, 1) passes 24 and 0. The capability is
  // looked up at each call, so the description must stay loaded while these functions are in use.
  s.move_to = [](int row, int column) { return text(tiparm(cursor_address, row - 1, column - 1)); };
  if (present(parm_right_cursor)) {
    s.move_right = [](int count) { return text(tiparm(parm_right_cursor, count)); };
  }
  if (present(parm_left_cursor)) {
    s.move_left = [](int count) { return text(tiparm(parm_left_cursor, count)); };
  }
  s.move_left_one = text(cursor_left);
  s.clear_all = present(clear_screen) ? text(clear_screen) : "";
  s.clear_to_line_end = text(clr_eol);
  // The plain one-character form is preferred; the parameterized one serves with a count of 1.
  s.insert_blank = present(insert_character) ? text(insert_character)
                   : present(parm_ich)       ? text(tiparm(parm_ich, 1))
                                             : "";
  s.delete_one = present(delete_character) ? text(delete_character)
                 : present(parm_dch)       ? text(tiparm(parm_dch, 1))
                                           : "";
  s.normal = text(exit_attribute_mode);
  s.bold = text(enter_bold_mode);
  s.reverse = text(enter_reverse_mode);
  s.blink = text(enter_blink_mode);
  s.invisible = text(enter_secure_mode);
  s.show_cursor = text(cursor_normal);
  s.hide_cursor = text(cursor_invisible);
  s.underline_cursor = type.linux_console ? kLinuxUnderlineCursor : kUnderlineCursor;
  s.half_block_cursor = type.linux_console ? kLinuxHalfBlockCursor : kBlockCursor;
  // Both are required: wrapping turned off in take_over has to be turned on again in give_back.
  const bool margin_off = present(exit_am_mode) && present(enter_am_mode);
  // With the newline glitch the wrap waits for the next character, so filling the last cell does
  // not scroll.
  s.last_cell_scrolls = auto_right_margin && !eat_newline_glitch && !margin_off;

  type.take_over = text(keypad_local);
  if (margin_off) type.take_over += text(exit_am_mode);
  type.give_back = s.normal + s.show_cursor;
  if (margin_off) type.give_back += text(enter_am_mode);
  // The shape follows show_cursor, which may reset it.
  type.give_back += type.linux_console ? kLinuxDefaults : kDefaultCursor;
  // An absent number is negative in terminfo; 0 tells terminal_size() to use its own default.
  type.described_rows = lines > 0 ? lines : 0;
  type.described_columns = columns > 0 ? columns : 0;
}

}  // namespace

// Fills `type` only on kUsable, and only then leaves a description loaded for
// unload_terminal_type() to free.
TerminalTypeCheck load_terminal_type(const char* term, int fd, TerminalType& type) {
  if (term == nullptr || *term == '\0') return TerminalTypeCheck::kNotSet;
  int found = 0;
  // Cleared so that an ENOMEM from an earlier call is not taken for this one's.
  errno = 0;
  if (setupterm(term, fd, &found) != OK) {
    // terminfo tells a missing description from a hard-copy one, not from a failed allocation;
    // that one leaves ENOMEM behind.
    if (errno == ENOMEM) return TerminalTypeCheck::kOutOfMemory;
    if (found == 1) return TerminalTypeCheck::kCannotPlaceCursor;
    if (found == -1) return TerminalTypeCheck::kNoDescriptions;
    return TerminalTypeCheck::kUnknown;
  }
  if (!present(cursor_address)) {
    // The caller throws on this result without unloading, so the description is freed here.
    del_curterm(cur_term);
    return TerminalTypeCheck::kCannotPlaceCursor;
  }
  type.linux_console = std::string_view(term) == "linux";
  fill_sequences(type);
  return TerminalTypeCheck::kUsable;
}

// Call it after the last use of move_to, move_right or move_left, which read the loaded
// description.
void unload_terminal_type() {
  if (cur_term != nullptr) del_curterm(cur_term);
}

}  // namespace console
