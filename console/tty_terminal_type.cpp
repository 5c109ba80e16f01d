// SPDX-License-Identifier: MIT
// Kept apart: <term.h> defines macros with everyday names (lines, columns, tab, ...).

#include "console/tty_terminal_type.h"

#include <curses.h>
#include <term.h>

#include <cerrno>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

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

bool present(const char* capability) {
  return capability != nullptr && capability != reinterpret_cast<const char*>(-1) &&
         *capability != '\0';
}

// tputs() hands its bytes to a function of one character: this is where they go.
std::string* padded_out = nullptr;

int append_padded(int byte) {
  padded_out->push_back(static_cast<char>(byte));
  return byte;
}

// The bytes to send for `capability` (a string of the description, parameters already in):
// its padding ("$<5>") made by tputs, which sends pad characters where the terminal needs them
// and leaves the rest out, never as text. Empty when the description lacks it.
std::string padded(const char* capability) {
  std::string out;
  if (!present(capability)) return out;
  padded_out = &out;
  tputs(capability, 1, append_padded);
  padded_out = nullptr;
  return out;
}

// The terminal's line-drawing characters, for a character set that lacks the box lines: acsc
// pairs each VT100 letter with what this terminal shows it by, between smacs and rmacs.
void fill_line_drawing(TerminalType& type) {
  TerminalSequences& s = type.sequences;
  if (!present(acs_chars) || !present(enter_alt_charset_mode) || !present(exit_alt_charset_mode)) {
    return;
  }
  for (const char* pair = acs_chars; pair[0] != '\0' && pair[1] != '\0'; pair += 2) {
    const auto letter = static_cast<unsigned char>(pair[0]);
    const auto shown_by = static_cast<unsigned char>(pair[1]);
    if (letter < 0x80 && shown_by > 0x20 && shown_by < 0x7F) {
      s.line_drawing[letter] = static_cast<char>(shown_by);
    }
  }
  s.enter_line_drawing = padded(enter_alt_charset_mode);
  s.exit_line_drawing = padded(exit_alt_charset_mode);
  type.take_over += padded(ena_acs);
  type.give_back += s.exit_line_drawing;
}

// The bytes of cursor moves already made, by their parameters: a frame asks for the same few
// moves again and again, and tiparm works its capability out afresh at every call.
using MadeMoves = std::unordered_map<long, std::string>;

// The bytes of the move with parameters `key`, made by `make` the first time they are asked for.
template <typename Make>
std::string made_once(MadeMoves& made, long key, Make make) {
  const auto found = made.find(key);
  if (found != made.end()) return found->second;
  return made.emplace(key, make()).first->second;
}

void fill_sequences(TerminalType& type, CharacterSet set) {
  TerminalSequences& s = type.sequences;
  s.character_set = set;
  s.move_to = [made = std::make_shared<MadeMoves>()](int row, int column) {
    return made_once(*made, row * 100000L + column,
                     [&] { return padded(tiparm(cursor_address, row - 1, column - 1)); });
  };
  if (present(parm_right_cursor)) {
    s.move_right = [made = std::make_shared<MadeMoves>()](int count) {
      return made_once(*made, count, [&] { return padded(tiparm(parm_right_cursor, count)); });
    };
  }
  if (present(parm_left_cursor)) {
    s.move_left = [made = std::make_shared<MadeMoves>()](int count) {
      return made_once(*made, count, [&] { return padded(tiparm(parm_left_cursor, count)); });
    };
  }
  s.move_left_one = padded(cursor_left);
  s.clear_all = padded(clear_screen);
  s.clear_to_line_end = padded(clr_eol);
  s.insert_blank = present(insert_character) ? padded(insert_character)
                   : present(parm_ich)       ? padded(tiparm(parm_ich, 1))
                                             : "";
  s.delete_one = present(delete_character) ? padded(delete_character)
                 : present(parm_dch)       ? padded(tiparm(parm_dch, 1))
                                           : "";
  s.normal = padded(exit_attribute_mode);
  s.bold = padded(enter_bold_mode);
  s.reverse = padded(enter_reverse_mode);
  s.blink = padded(enter_blink_mode);
  s.invisible = padded(enter_secure_mode);
  s.show_cursor = padded(cursor_normal);
  s.hide_cursor = padded(cursor_invisible);
  s.underline_cursor = type.linux_console ? kLinuxUnderlineCursor : kUnderlineCursor;
  s.half_block_cursor = type.linux_console ? kLinuxHalfBlockCursor : kBlockCursor;
  const bool margin_off = present(exit_am_mode) && present(enter_am_mode);
  s.last_cell_scrolls = auto_right_margin && !eat_newline_glitch && !margin_off;

  // The keypad in transmit mode, as its key descriptions have it: a terminal such as st sends
  // its own sequences for Del and Ins otherwise.
  type.take_over = padded(keypad_xmit);
  if (margin_off) type.take_over += padded(exit_am_mode);
  type.give_back = s.normal + s.show_cursor;
  if (margin_off) type.give_back += padded(enter_am_mode);
  type.give_back += type.linux_console ? kLinuxDefaults : kDefaultCursor;
  type.give_back += padded(keypad_local);
  if (set != CharacterSet::kUtf8) fill_line_drawing(type);
  type.described_rows = lines > 0 ? lines : 0;
  type.described_columns = columns > 0 ? columns : 0;
}

}  // namespace

TerminalTypeCheck load_terminal_type(const char* term, int fd, CharacterSet set,
                                     TerminalType& type) {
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
  if (!present(cursor_address)) {
    del_curterm(cur_term);
    return TerminalTypeCheck::kCannotPlaceCursor;
  }
  type.linux_console = std::string_view(term) == "linux";
  fill_sequences(type, set);
  return TerminalTypeCheck::kUsable;
}

// Call it after the last use of move_to, move_right or move_left, which read the loaded
// description.
void unload_terminal_type() {
  if (cur_term != nullptr) del_curterm(cur_term);
}

}  // namespace console
