// SPDX-License-Identifier: MIT
#pragma once
// The character sets a terminal is set to by the user's locale, and the PC's glyphs in each:
// UTF-8 has every glyph; an 8-bit set (ISO-8859-1, ISO-8859-15, plain ASCII) has some of them as
// its own bytes, and the rest are drawn with the terminal's line-drawing characters or stood in
// for by an ASCII character. Tables written here: asking a converter costs every start.

#include <cstdint>
#include <string_view>

namespace console {

enum class CharacterSet {
  kUtf8,
  kLatin1,  // ISO-8859-1
  kLatin9,  // ISO-8859-15: ISO-8859-1 with eight places changed (the euro sign among them)
  kAscii,   // the C locale's, and the one taken for any set not known here
};

// The set a codeset name stands for, as nl_langinfo(CODESET) or a locale name's ".codeset" part
// gives it: "UTF-8", "ISO-8859-1", "ISO-8859-15", "ANSI_X3.4-1968" (case, '-' and '_' do not
// matter: "utf8", "iso88591" too). Any other name is kAscii, which never sends a byte another
// set could take for a control code.
CharacterSet character_set_named(std::string_view codeset);

// The set of the user's locale (LC_ALL, else LC_CTYPE, else LANG), without changing the
// program's own locale: the codeset its name gives ("en_US.UTF-8" is UTF-8, installed or not),
// else, for a name without one ("de_DE@euro"), the codeset of the installed locale as the C
// library reads it. No locale at all, "C", "POSIX" and a locale not installed are kAscii.
CharacterSet locale_character_set();

// The byte of the Unicode character `glyph` in the 8-bit `set` (0x20-0x7E or 0xA0-0xFF), 0 when
// the set lacks it. Never a byte 0x80-0x9F, which those sets keep for control codes.
uint8_t byte_in_set(CharacterSet set, char32_t glyph);

// The Unicode character of `byte` (0x80 or above) typed on a terminal in the 8-bit `set`; 0 for
// a byte the set has no character at (its control codes 0x80-0x9F, every such byte of ASCII).
char32_t typed_in_set(CharacterSet set, uint8_t byte);

// The line-drawing character of a VT100 (the letter terminfo's acsc names it by) that shows
// `glyph`, or one close to it: a double or mixed box line as the single one, the shades as the
// checkerboard. 0 when none does.
char line_drawing_of(char32_t glyph);

// The plain ASCII character (0x20-0x7E) that stands in for the PC glyph of `code`: the letter
// without its accent, '+', '-' and '|' for box lines, '#' for blocks, and the like.
char ascii_stand_in(uint8_t code);

}  // namespace console
