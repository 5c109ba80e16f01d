// SPDX-License-Identifier: MIT
#include "console/character_set.h"

#include <langinfo.h>
#include <locale.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <string>

namespace console {
namespace {

// The name with case, '-' and '_' left out: "ISO-8859-1" and "iso88591" alike.
std::string folded(std::string_view name) {
  std::string result;
  for (char c : name) {
    if (c == '-' || c == '_') continue;
    result += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return result;
}

// The eight places where ISO-8859-15 differs from ISO-8859-1, with its characters there.
struct Latin9Place {
  uint8_t byte;
  char32_t glyph;
};
constexpr std::array<Latin9Place, 8> kLatin9Places = {{
    {0xA4, 0x20AC},
    {0xA6, 0x0160},
    {0xA8, 0x0161},
    {0xB4, 0x017D},
    {0xB8, 0x017E},
    {0xBC, 0x0152},
    {0xBD, 0x0153},
    {0xBE, 0x0178},
}};

// The VT100 line-drawing letters of U+2550 to U+256C: the double and mixed box lines.
constexpr std::string_view kDoubleLines = "qxlllkkkmmmjjjtttuuuwwwvvvnnn";

// The ASCII stand-ins of the PC codes 0x00-0x1F (picture glyphs) and 0x80-0xFF.
constexpr std::string_view kLowStandIns = " oo****.#o#mfdd*><|!PS-|^v><L-^v";
constexpr std::string_view kHighStandIns =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"
    "aiounNao?--?"
    "?!<>###|++++++|+++++"
    "++++-++++++++=+++++++++++++#####"
    "aBGpSsutFOOd8fen=+><()/~o..vn2# ";
static_assert(kLowStandIns.size() == 0x20 && kHighStandIns.size() == 0x80);
static_assert(kDoubleLines.size() == 0x256C - 0x2550 + 1);

// The locale the environment names for the character type: the first of LC_ALL, LC_CTYPE and
// LANG that is set and not empty, as the C library takes it; null for none.
const char* locale_name() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* name = std::getenv(variable);
    if (name != nullptr && *name != '\0') return name;
  }
  return nullptr;
}

// The codeset part of a locale name ("UTF-8" of "en_US.UTF-8@euro"); empty when it has none.
std::string_view codeset_of(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {};
  name.remove_prefix(dot + 1);
  return name.substr(0, name.find('@'));
}

}  // namespace

CharacterSet character_set_named(std::string_view codeset) {
  const std::string name = folded(codeset);
  if (name == "utf8") return CharacterSet::kUtf8;
  if (name == "iso88591" || name == "latin1") return CharacterSet::kLatin1;
  if (name == "iso885915" || name == "latin9") return CharacterSet::kLatin9;
  return CharacterSet::kAscii;
}

CharacterSet locale_character_set() {
  const char* name = locale_name();
  if (name == nullptr) return CharacterSet::kAscii;
  const std::string_view text(name);
  if (text == "C" || text == "POSIX") return CharacterSet::kAscii;
  // A name that gives its codeset is that codeset's (as the locale's own data says, where it is
  // installed): asking the C library would read the locale's files at every start.
  const std::string_view codeset = codeset_of(text);
  if (!codeset.empty()) return character_set_named(codeset);
  const locale_t user = newlocale(LC_CTYPE_MASK, "", locale_t{});
  if (user == locale_t{}) return CharacterSet::kAscii;
  const CharacterSet set = character_set_named(nl_langinfo_l(CODESET, user));
  freelocale(user);
  return set;
}

uint8_t byte_in_set(CharacterSet set, char32_t glyph) {
  if (glyph >= 0x20 && glyph < 0x7F) return static_cast<uint8_t>(glyph);
  if (set == CharacterSet::kLatin9) {
    for (const Latin9Place& place : kLatin9Places) {
      if (place.glyph == glyph) return place.byte;
      if (place.byte == glyph) return 0;
    }
  }
  if (set == CharacterSet::kAscii || set == CharacterSet::kUtf8) return 0;
  return glyph >= 0xA0 && glyph <= 0xFF ? static_cast<uint8_t>(glyph) : 0;
}

char32_t typed_in_set(CharacterSet set, uint8_t byte) {
  if (byte < 0xA0 || set == CharacterSet::kAscii || set == CharacterSet::kUtf8) return 0;
  if (set == CharacterSet::kLatin9) {
    for (const Latin9Place& place : kLatin9Places) {
      if (place.byte == byte) return place.glyph;
    }
  }
  return byte;
}

char line_drawing_of(char32_t glyph) {
  if (glyph >= 0x2550 && glyph <= 0x256C) return kDoubleLines[glyph - 0x2550];
  switch (glyph) {
    case 0x2500:
      return 'q';
    case 0x2502:
      return 'x';
    case 0x250C:
      return 'l';
    case 0x2510:
      return 'k';
    case 0x2514:
      return 'm';
    case 0x2518:
      return 'j';
    case 0x251C:
      return 't';
    case 0x2524:
      return 'u';
    case 0x252C:
      return 'w';
    case 0x2534:
      return 'v';
    case 0x253C:
      return 'n';
    case 0x2591:
    case 0x2592:
    case 0x2593:
      return 'a';
    case 0x2588:
      return '0';
    case 0x2666:
      return '`';
    case 0x00B0:
      return 'f';
    case 0x00B1:
      return 'g';
    case 0x00B7:
    case 0x2219:
      return '~';
    case 0x00A3:
      return '}';
    case 0x03C0:
      return '{';
    case 0x2264:
      return 'y';
    case 0x2265:
      return 'z';
    case 0x2190:
      return ',';
    case 0x2191:
      return '-';
    case 0x2192:
      return '+';
    case 0x2193:
      return '.';
    default:
      return 0;
  }
}

char ascii_stand_in(uint8_t code) {
  if (code < 0x20) return kLowStandIns[code];
  if (code == 0x7F) return '^';
  if (code < 0x80) return static_cast<char>(code);
  return kHighStandIns[code - 0x80];
}

}  // namespace console
