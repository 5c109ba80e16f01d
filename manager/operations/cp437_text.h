// SPDX-License-Identifier: MIT
#pragma once
// Texts between the PC character set of the database files and UTF-8 of the outside world (CSV
// files, the command line).

#include <string>
#include <string_view>

namespace manager {

// UTF-8 of PC-character-set bytes: 32-126 as ASCII, 128-255 as the glyphs the screen shows, and
// the control codes 0-31 and 127 as the same control characters (so a line end stays one).
std::string cp437_to_utf8(std::string_view bytes);
// The same, appended to `out`.
void append_cp437_as_utf8(std::string& out, std::string_view bytes);

// PC-character-set bytes of a UTF-8 text. False, with *problem set ("is not UTF-8 (a byte \xFF)",
// "holds '☃', a character without a PC form"), when a character cannot be converted; the glyphs of
// the control codes convert to those codes.
bool utf8_to_cp437(std::string_view utf8, std::string* bytes, std::string* problem);

// A code the files must not hold inside a value or name: 0-31 and 127.
inline bool is_control_code(unsigned char code) {
  return code < 32 || code == 127;
}

// The capital of a PC-character-set letter that has two cases (a-z and the PC's é, ü, ä, ö, å,
// æ, ç, ñ, ...); any other code as it is. Searches that ignore letter case compare these.
unsigned char folded_case(unsigned char code);

}  // namespace manager
