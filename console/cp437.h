// SPDX-License-Identifier: MIT
#pragma once
// The PC character set (code page 437) and Unicode: the glyph each of the 256 codes shows on the
// screen, and the code of a typed Unicode character.

#include <cstdint>
#include <optional>

namespace console {

// The Unicode code point of the glyph that `code` shows on the screen. 0 is a blank, 0x01-0x1F
// and 0x7F are the PC's picture glyphs (smileys, arrows, the house), 0x20-0x7E are ASCII.
char32_t cp437_to_unicode(uint8_t code);

// The code whose glyph is `code_point`, empty when the PC character set has no such glyph. ASCII
// 0x00-0x7F maps to itself (so the control codes stay control codes); the picture glyphs of
// 0x01-0x1F and 0x7F map to their codes as well.
std::optional<uint8_t> unicode_to_cp437(char32_t code_point);

}  // namespace console
