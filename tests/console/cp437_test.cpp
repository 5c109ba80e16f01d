// SPDX-License-Identifier: MIT
#include "console/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <set>

namespace console {
namespace {

// Checks the code page 437 tables in both directions: hand-written glyph pairs and the C library's
// converter test code to Unicode, and a round trip ties the reverse lookup to the forward one. The
// last cases cover what the round trip cannot reach, code points that are not glyphs of the table
// and characters with no code.
struct GlyphCase {
  uint8_t code;
  char32_t glyph;
};

// The PC's picture glyphs of the control codes and of 0x7F, which a converter does not give.
TEST(Cp437, ControlCodesShowThePcPictureGlyphs) {
  const GlyphCase cases[] = {
      {0x00, 0x0020}, {0x01, 0x263A}, {0x02, 0x263B}, {0x03, 0x2665}, {0x04, 0x2666},
      {0x05, 0x2663}, {0x06, 0x2660}, {0x07, 0x2022}, {0x08, 0x25D8}, {0x09, 0x25CB},
      {0x0A, 0x25D9}, {0x0B, 0x2642}, {0x0C, 0x2640}, {0x0D, 0x266A}, {0x0E, 0x266B},
      {0x0F, 0x263C}, {0x10, 0x25BA}, {0x11, 0x25C4}, {0x12, 0x2195}, {0x13, 0x203C},
      {0x14, 0x00B6}, {0x15, 0x00A7}, {0x16, 0x25AC}, {0x17, 0x21A8}, {0x18, 0x2191},
      {0x19, 0x2193}, {0x1A, 0x2192}, {0x1B, 0x2190}, {0x1C, 0x221F}, {0x1D, 0x2194},
      {0x1E, 0x25B2}, {0x1F, 0x25BC}, {0x7F, 0x2302},
  };
  for (const GlyphCase& c : cases) {
    EXPECT_EQ(cp437_to_unicode(c.code), c.glyph) << "code " << int(c.code);
  }
}

TEST(Cp437, HighCodesShowAccentsLinesAndBlocks) {
  // 0xFF is expected as the no-break space U+00A0, not U+0020, which keeps it distinct from the
  // blank at 0x20 in the round trip.
  const GlyphCase cases[] = {
      {0x80, 0x00C7}, {0x81, 0x00FC}, {0x82, 0x00E9}, {0x8E, 0x00C4}, {0x9B, 0x00A2},
      {0x9C, 0x00A3}, {0xA8, 0x00BF}, {0xB0, 0x2591}, {0xB3, 0x2502}, {0xC4, 0x2500},
      {0xC9, 0x2554}, {0xDB, 0x2588}, {0xDC, 0x2584}, {0xE1, 0x00DF}, {0xE3, 0x03C0},
      {0xF8, 0x00B0}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
  };
  for (const GlyphCase& c : cases) {
    EXPECT_EQ(cp437_to_unicode(c.code), c.glyph) << "code " << int(c.code);
  }
}

// The table of 0x80-0xFF in the program is checked against the C library's converter for the
// same code page, code by code.
TEST(Cp437, HighCodesAgreeWithTheCLibrarysConverter) {
  // UTF-32LE fixes the byte order and writes no byte order mark, so each code gives exactly the
  // four bytes that `out` holds.
  iconv_t converter = iconv_open("UTF-32LE", "IBM437");
  ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1)) << "no IBM437 converter";
  for (int code = 0x80; code <= 0xFF; ++code) {
    char in = static_cast<char>(code);
    unsigned char out[4] = {};
    char* in_ptr = &in;
    // iconv advances both pointers and lowers both counts, so they are set up afresh for each
    // code.
    size_t in_left = 1;
    char* out_ptr = reinterpret_cast<char*>(out);
    size_t out_left = sizeof out;
    ASSERT_NE(iconv(converter, &in_ptr, &in_left, &out_ptr, &out_left), static_cast<size_t>(-1))
        << "code " << code;
    // Puts the little-endian bytes together whatever the host's byte order: for 0x80 they are C7
    // 00 00 00, giving U+00C7. The top byte is widened to char32_t first because shifting it by 24
    // as an int could reach the sign bit.
    const char32_t expected = out[0] | out[1] << 8 | out[2] << 16 | char32_t{out[3]} << 24;
    EXPECT_EQ(cp437_to_unicode(static_cast<uint8_t>(code)), expected) << "code " << code;
  }
  iconv_close(converter);
}

TEST(Cp437, PrintableAsciiIsItself) {
  for (int code = 0x20; code <= 0x7E; ++code) {
    EXPECT_EQ(cp437_to_unicode(static_cast<uint8_t>(code)), static_cast<char32_t>(code));
  }
}

// Every code but 0 (a blank, like 0x20) has a glyph of its own, and the glyph leads back to it.
TEST(Cp437, EveryGlyphLeadsBackToItsCode) {
  std::set<char32_t> seen;
  for (int code = 1; code <= 0xFF; ++code) {
    char32_t glyph = cp437_to_unicode(static_cast<uint8_t>(code));
    // insert() reports false in `second` when an earlier code already gave this glyph; the reverse
    // lookup could then return only one of the two.
    EXPECT_TRUE(seen.insert(glyph).second) << "glyph of code " << code << " repeats";
    EXPECT_EQ(unicode_to_cp437(glyph), std::optional<uint8_t>(code)) << "code " << code;
  }
}

TEST(Cp437, AsciiIncludingControlCodesMapsToItself) {
  for (char32_t code_point = 0; code_point < 0x80; ++code_point) {
    // Control codes are thus reached from two code points: U+0001 gives 1 here, and its picture
    // U+263A gives 1 in the round trip.
    EXPECT_EQ(unicode_to_cp437(code_point), std::optional<uint8_t>(code_point));
  }
}

TEST(Cp437, CharactersThePcLacksHaveNoCode) {
  // U+1F600 does not fit in 16 bits, so a lookup that handles only shorter code points is tried
  // too.
  for (char32_t code_point :
       {U'\u20AC', U'\u00C0', U'\u00F5', U'\u0100', U'\uFFFD', U'\U0001F600', U'\u2603'}) {
    EXPECT_EQ(unicode_to_cp437(code_point), std::nullopt)
        << "U+" << std::hex << static_cast<uint32_t>(code_point);
  }
}

}  // namespace
}  // namespace console
