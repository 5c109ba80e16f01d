#include "console/cp437.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <utility>

namespace console {
namespace {

using GlyphTable = std::array<char32_t, 256>;

// The picture glyphs of the control codes, which iconv maps to control characters instead.
constexpr std::array<char32_t, 32> kLowGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr char32_t kHouse = 0x2302;  // glyph of 0x7F
constexpr char32_t kUnknown = U'?';  // shown for a code iconv cannot convert

// 0x80-0xFF through iconv, one code at a time.
void fill_high_glyphs(GlyphTable& table) {
  iconv_t converter = iconv_open("UTF-32LE", "IBM437");
  for (int code = 0x80; code <= 0xFF; ++code) {
    table[code] = kUnknown;
    if (converter == reinterpret_cast<iconv_t>(-1)) continue;
    char in = static_cast<char>(code);
    unsigned char out[4] = {};
    char* in_ptr = &in;
    size_t in_left = 1;
    char* out_ptr = reinterpret_cast<char*>(out);
    size_t out_left = sizeof out;
    if (iconv(converter, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<size_t>(-1) ||
        out_left != 0) {
      continue;
    }
    table[code] = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 |
                                        static_cast<uint32_t>(out[3]) << 24);
  }
  if (converter != reinterpret_cast<iconv_t>(-1)) iconv_close(converter);
}

GlyphTable build_glyphs() {
  GlyphTable table{};
  for (int code = 0; code < 0x20; ++code) table[code] = kLowGlyphs[code];
  for (int code = 0x20; code < 0x7F; ++code) table[code] = static_cast<char32_t>(code);
  table[0x7F] = kHouse;
  fill_high_glyphs(table);
  return table;
}

const GlyphTable& glyphs() {
  static const GlyphTable table = build_glyphs();
  return table;
}

using ReverseEntry = std::pair<char32_t, uint8_t>;
using ReverseTable = std::array<ReverseEntry, 256>;

// Every glyph with its code, sorted by code point; code 0's blank is left out (0x20 owns it) and
// so are codes iconv could not convert.
ReverseTable build_reverse() {
  ReverseTable table{};
  const GlyphTable& forward = glyphs();
  size_t used = 0;
  for (int code = 1; code <= 0xFF; ++code) {
    if (code >= 0x80 && forward[code] == kUnknown) continue;
    table[used++] = {forward[code], static_cast<uint8_t>(code)};
  }
  for (size_t i = used; i < table.size(); ++i) table[i] = {U'\U0010FFFF', 0};
  std::sort(table.begin(), table.end());
  return table;
}

const ReverseTable& reverse_glyphs() {
  static const ReverseTable table = build_reverse();
  return table;
}

}  // namespace

char32_t cp437_to_unicode(uint8_t code) {
  return glyphs()[code];
}

std::optional<uint8_t> unicode_to_cp437(char32_t code_point) {
  if (code_point < 0x80) return static_cast<uint8_t>(code_point);
  const ReverseTable& table = reverse_glyphs();
  auto found = std::lower_bound(table.begin(), table.end(), ReverseEntry{code_point, 0});
  if (found == table.end() || found->first != code_point || found->second == 0) {
    return std::nullopt;
  }
  return found->second;
}

}  // namespace console
