// SPDX-License-Identifier: MIT
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/console/decoding.h"

namespace console {
namespace {

TEST(KeyDecoder, ControlBytesAreTheirCodes) {
  struct Case {
    std::string bytes;
    const char* expected;
  };
  const Case cases[] = {
      {std::string(1, '\0'), "0,3"},  // Ctrl-@, as on the PC
      {"\x01", "1"},
      {"\x02", "2"},
      {"\x05", "5"},
      {"\x06", "6"},
      {"\x0b", "11"},
      {"\x0c", "12"},
      {"\x0e", "14"},
      {"\x12", "18"},
      {"\x1a", "26"},
      {"\x1c", "28"},
      {"\x1d", "29"},
      {"\x1e", "30"},
      {"\x1f", "31"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode_all(c.bytes), std::vector<std::string>{c.expected})
        << "byte " << int(c.bytes[0]);
  }
}

TEST(KeyDecoder, PrintableAsciiIsItsCode) {
  for (int code = 0x20; code <= 0x7E; ++code) {
    EXPECT_EQ(decode_all(std::string(1, static_cast<char>(code))),
              std::vector<std::string>{std::to_string(code)});
  }
}

TEST(KeyDecoder, SeveralKeysInOneRead) {
  EXPECT_EQ(decode_all("ab\x1bOP\x1b[1;5D\r\x7f\xc3\xa9"),
            (std::vector<std::string>{"97", "98", "0,59", "0,115", "13", "8", "130"}));
}

TEST(KeyDecoder, TypedUtf8BecomesThePcCode) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"\xc3\x87", "128"},      // Ç
      {"\xc3\xbc", "129"},      // ü
      {"\xc3\xa9", "130"},      // é
      {"\xc3\x84", "142"},      // Ä
      {"\xc3\x9f", "225"},      // ß
      {"\xc2\xa3", "156"},      // £
      {"\xe2\x96\x91", "176"},  // ░
      {"\xe2\x94\x80", "196"},  // ─
      {"\xe2\x96\x88", "219"},  // █
      {"\xcf\x80", "227"},      // π
      {"\xc2\xa0", "255"},      // no-break space
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode_all(c.text), std::vector<std::string>{c.expected}) << c.text;
  }
}

// On a terminal in an 8-bit set a typed character is one byte of that set: é arrives as 0xE9
// in ISO-8859-1. What the PC has is its code; the set's control codes and what the PC lacks are
// refused.
TEST(KeyDecoder, TypedInAnEightBitSetBecomesThePcCode) {
  struct Case {
    CharacterSet set;
    std::string bytes;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {CharacterSet::kLatin1, "\xe9", {"130"}},             // é
      {CharacterSet::kLatin1, "\xc7\xfc", {"128", "129"}},  // Ç ü
      {CharacterSet::kLatin1, "\xa3", {"156"}},             // £
      {CharacterSet::kLatin1, "\xbd", {"171"}},             // ½
      {CharacterSet::kLatin9, "\xbd", {"refused"}},         // œ
      {CharacterSet::kLatin9, "\xe9", {"130"}},
      {CharacterSet::kLatin1, "\xa4", {"refused"}},  // ¤
      {CharacterSet::kLatin1,
       "\x85"
       "a",
       {"refused", "97"}},  // a control code there
      {CharacterSet::kAscii, "\xe9", {"refused"}},
      {CharacterSet::kLatin1, "\x1bOP\xe9", {"0,59", "130"}},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    decoder.character_set = c.set;
    feed(decoder, c.bytes);
    EXPECT_EQ(decode_all(decoder), c.expected) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, RefusesWhatThePcCannotTypeAndGoesOn) {
  struct Case {
    std::string bytes;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"\xe2\x82\xac"
       "a",
       {"refused", "97"}},  // € has no PC code
      {"\xf0\x9f\x98\x80"
       "a",
       {"refused", "97"}},  // emoji
      {"\xe2\x98\xba"
       "a",
       {"refused", "97"}},            // the glyph of code 1 is not typed as 1
      {"\xe2\x86\x90", {"refused"}},  // the glyph of ESC
      {"\xe2\x99\xaa", {"refused"}},  // the glyph of Enter
      {"\xe2\x8c\x82", {"refused"}},  // the glyph of 0x7F
      {"\x80"
       "a",
       {"refused", "97"}},  // stray continuation byte
      {"\xff"
       "a",
       {"refused", "97"}},  // never in UTF-8
      {"\xc3"
       "a",
       {"refused", "97"}},                   // lead byte without its continuation
      {"\xe0\x80\xaf", {"refused"}},         // overlong
      {"\xc1\xa9", {"refused", "refused"}},  // overlong lead, then a stray byte
      {"\xed\xa0\x80", {"refused"}},         // surrogate
      {"\xf4\x90\x80\x80", {"refused"}},     // beyond U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(decode_all(c.bytes), c.expected);
}

TEST(KeyDecoder, Utf8SplitAcrossReads) {
  KeyDecoder decoder;
  feed(decoder, "\xe2");
  EXPECT_EQ(next_key(decoder, true).kind, Decoded::Kind::kNothing);
  feed(decoder, "\x96");
  EXPECT_EQ(next_key(decoder, true).kind, Decoded::Kind::kNothing);
  feed(decoder, "\x91");
  EXPECT_EQ(describe(next_key(decoder, true)), "176");
}

TEST(KeyDecoder, UnfinishedUtf8AfterThePauseIsRefused) {
  KeyDecoder decoder;
  feed(decoder, "\xe2\x96");
  EXPECT_EQ(next_key(decoder, true).kind, Decoded::Kind::kNothing);
  EXPECT_EQ(decode_all(decoder), std::vector<std::string>{"refused"});
  EXPECT_TRUE(decoder.pending.empty());
}

TEST(KeyDecoder, ARefusedCharacterIsToldAndBytesThatAreNoUtf8AreNot) {
  const struct {
    std::string bytes;
    char32_t refused;
  } cases[] = {
      {"\xe2\x82\xac", 0x20AC},  // €
      {"\xc5\x91", 0x151},       // ő
      {"\xe2\x98\xba", 0x263A},  // the glyph of code 1
      {"\xff", 0},               // never in UTF-8
      {"\xe0\x80\xaf", 0},       // overlong
  };
  for (const auto& each : cases) {
    KeyDecoder decoder;
    feed(decoder, each.bytes);
    const Decoded decoded = next_key(decoder, false);
    EXPECT_EQ(decoded.kind, Decoded::Kind::kRefused) << each.bytes;
    EXPECT_EQ(decoded.refused, each.refused) << each.bytes;
  }
}

TEST(KeyDecoder, NothingPendingIsNothing) {
  KeyDecoder decoder;
  EXPECT_EQ(next_key(decoder, true).kind, Decoded::Kind::kNothing);
  EXPECT_EQ(next_key(decoder, false).kind, Decoded::Kind::kNothing);
}

// Input made of what terminals send, over-long and broken sequences and random bytes.
std::string random_input(std::mt19937& random) {
  auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  std::string bytes;
  const size_t pieces = 1 + below(12);
  for (size_t i = 0; i < pieces; ++i) {
    switch (below(6)) {
      case 0:
      case 1:
        bytes += kSequences[below(std::size(kSequences))].bytes;
        break;
      case 2:  // a sequence of any length from the parameter and intermediate bytes
        bytes += below(2) ? "\x1b[" : "\x1bO";
        for (size_t n = below(45); n > 0; --n) bytes += static_cast<char>(0x20 + below(0x20));
        bytes += static_cast<char>(0x40 + below(0x3F));
        break;
      case 3:  // a run of digits, as in a sequence's parameters
        bytes += std::string(below(40), static_cast<char>('0' + below(10)));
        break;
      case 4:  // typed UTF-8, whole or broken
        bytes += std::string("\xc3\xa9\xe2\x96\x91\xe2\x82\xac\xf0\x9f\x98\x80")
                     .substr(below(12), below(6));
        break;
      default:  // random bytes, ESC and the sequence bytes more often than others
        for (size_t n = 1 + below(6); n > 0; --n) {
          const char favourites[] = {'\x1b', '[', 'O', ';', '~', '1'};
          bytes += below(2) ? favourites[below(6)] : static_cast<char>(below(256));
        }
    }
  }
  return bytes;
}

std::string hex(std::string_view bytes) {
  std::string text;
  for (char byte : bytes) {
    char two[4];
    std::snprintf(two, sizeof two, "%02x ", static_cast<unsigned char>(byte));
    text += two;
  }
  return text;
}

// However the bytes are split into reads, with no pause between the reads, the keys are the
// same as when they all arrive at once.
TEST(KeyDecoder, KeysDoNotDependOnHowTheBytesAreSplit) {
  std::mt19937 random(20240607);
  for (int round = 0; round < 3000; ++round) {
    const std::string bytes = random_input(random);
    const std::vector<std::string> at_once = decode_in_reads(bytes, {});
    std::vector<size_t> sizes;
    for (size_t left = bytes.size(); left > 0;) {
      size_t size = std::uniform_int_distribution<size_t>(1, left)(random);
      if (random() % 2 == 0) size = std::min(size, size_t{1} + random() % 3);  // many small reads
      sizes.push_back(size);
      left -= size;
    }
    ASSERT_EQ(decode_in_reads(bytes, sizes), at_once) << "bytes " << hex(bytes);
    ASSERT_EQ(decode_in_reads(bytes, byte_by_byte(bytes)), at_once) << "bytes " << hex(bytes);
  }
}

}  // namespace
}  // namespace console
