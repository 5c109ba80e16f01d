// SPDX-License-Identifier: MIT
#include "console/character_set.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace console {
namespace {

// Checks how a codeset name or the locale environment becomes a CharacterSet, and how characters
// map to bytes of a set and back. Tables hold the chosen cases, and a failure prints the row's
// input; where a property must hold for a whole range, a loop sweeps it instead. No fixture is
// shared, but the locale test changes the process environment and has to put it back before it
// ends.
TEST(CharacterSet, CodesetNames) {
  struct Case {
    const char* name;
    CharacterSet set;
  };
  const Case cases[] = {
      {"UTF-8", CharacterSet::kUtf8},         {"utf8", CharacterSet::kUtf8},
      {"ISO-8859-1", CharacterSet::kLatin1},  {"iso88591", CharacterSet::kLatin1},
      {"ISO-8859-15", CharacterSet::kLatin9}, {"ANSI_X3.4-1968", CharacterSet::kAscii},
      {"KOI8-R", CharacterSet::kAscii},       {"", CharacterSet::kAscii},
  };
  for (const Case& c : cases) EXPECT_EQ(character_set_named(c.name), c.set) << c.name;
}

// The locale's set from the environment, the first of LC_ALL, LC_CTYPE and LANG that is set;
// a locale that is not installed by the codeset its name gives.
TEST(CharacterSet, OfTheLocale) {
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    CharacterSet set;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, CharacterSet::kAscii},
      {nullptr, nullptr, "C", CharacterSet::kAscii},
      {nullptr, nullptr, "C.UTF-8", CharacterSet::kUtf8},
      {"C", nullptr, "C.UTF-8", CharacterSet::kAscii},
      {nullptr, "C.UTF-8", "C", CharacterSet::kUtf8},
      {nullptr, nullptr, "xx_NOWHERE.UTF-8", CharacterSet::kUtf8},
      {nullptr, nullptr, "xx_NOWHERE.ISO-8859-15@euro", CharacterSet::kLatin9},
      {nullptr, nullptr, "xx_NOWHERE.iso88591", CharacterSet::kLatin1},
      {nullptr, nullptr, "xx_NOWHERE", CharacterSet::kAscii},
  };
  const char* const names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  // Copies, because a later setenv or unsetenv may invalidate the pointer getenv gave. was_set is
  // kept apart since a variable set to nothing differs from one that is unset.
  std::string saved[3];
  bool was_set[3];
  for (int i = 0; i < 3; ++i) {
    const char* value = getenv(names[i]);
    was_set[i] = value != nullptr;
    if (was_set[i]) saved[i] = value;
  }
  for (const Case& c : cases) {
    const char* values[] = {c.lc_all, c.lc_ctype, c.lang};
    for (int i = 0; i < 3; ++i) {
      // A null must really remove the variable: LC_ALL=C left over from the fourth row would hide
      // LC_CTYPE=C.UTF-8 in the fifth and give ASCII.
      if (values[i] == nullptr) {
        unsetenv(names[i]);
      } else {
        setenv(names[i], values[i], 1);
      }
    }
    // Not a fatal assertion, which would return from the test and skip the restoring loop below.
    EXPECT_EQ(locale_character_set(), c.set)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " "
        << (c.lang ? c.lang : "-");
  }
  for (int i = 0; i < 3; ++i) {
    if (was_set[i]) {
      setenv(names[i], saved[i].c_str(), 1);
    } else {
      unsetenv(names[i]);
    }
  }
}

TEST(CharacterSet, BytesOfTheEightBitSets) {
  struct Case {
    char32_t glyph;
    uint8_t latin1, latin9, ascii;
  };
  // 0 means that the set has no byte for the character. The two Latin sets differ at shared bytes:
  // 0xBD is ½ in one and œ in the other, 0xA4 is ¤ or €. U+0085 would fit in a byte but is a
  // control code, so it gets 0.
  const Case cases[] = {
      {U'A', 'A', 'A', 'A'}, {U'é', 0xE9, 0xE9, 0}, {U'½', 0xBD, 0, 0},
      {U'€', 0, 0xA4, 0},    {U'œ', 0, 0xBD, 0},    {U'¤', 0xA4, 0, 0},
      {U'\u0085', 0, 0, 0},  {U'─', 0, 0, 0},       {U'\u00A0', 0xA0, 0xA0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(byte_in_set(CharacterSet::kLatin1, c.glyph), c.latin1) << int(c.glyph);
    EXPECT_EQ(byte_in_set(CharacterSet::kLatin9, c.glyph), c.latin9) << int(c.glyph);
    EXPECT_EQ(byte_in_set(CharacterSet::kAscii, c.glyph), c.ascii) << int(c.glyph);
  }
  // Whatever the character, never a byte the set keeps for control codes; and what is typed in
  // the set is the character its byte stands for.
  for (CharacterSet set : {CharacterSet::kLatin1, CharacterSet::kLatin9, CharacterSet::kAscii}) {
    for (char32_t glyph = 0; glyph < 0x3000; ++glyph) {
      const uint8_t byte = byte_in_set(set, glyph);
      EXPECT_FALSE(byte != 0 && (byte < 0x20 || (byte >= 0x7F && byte < 0xA0))) << int(glyph);
      // The way back must give the same character: in Latin-9, U+20AC gives 0xA4, which must be
      // typed as U+20AC. This also catches two characters sharing one byte, as one of them would
      // not come back.
      if (byte >= 0xA0) {
        EXPECT_EQ(typed_in_set(set, byte), glyph) << int(glyph);
      }
    }
  }
}

// Every stand-in is a printable ASCII character.
TEST(CharacterSet, StandInsArePrintableAscii) {
  // The counter is an int, since a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int code = 0; code < 256; ++code) {
    const char c = ascii_stand_in(static_cast<uint8_t>(code));
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << code;
  }
}

}  // namespace
}  // namespace console
