#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace console {
namespace {

// Everything the decoder makes of `bytes` arriving in one read and then a pause, written as
// "key names" for readable failures: "0,59" for an extended key, "13" for a character,
// "break" and "refused".
std::string describe(const Decoded& decoded) {
  if (decoded.kind == Decoded::Kind::kRefused) return "refused";
  if (decoded.key.is_break) return "break";
  if (decoded.key.extended()) return "0," + std::to_string(decoded.key.scan);
  return std::to_string(decoded.key.code);
}

std::vector<std::string> decode_all(KeyDecoder& decoder) {
  std::vector<std::string> keys;
  for (;;) {
    Decoded decoded = next_key(decoder, false);
    if (decoded.kind == Decoded::Kind::kNothing) break;
    keys.push_back(describe(decoded));
  }
  return keys;
}

std::vector<std::string> decode_all(std::string_view bytes) {
  KeyDecoder decoder;
  feed(decoder, bytes);
  return decode_all(decoder);
}

// The same for `bytes` arriving in reads of the given sizes (the rest in one last read), each
// read taken as far as it goes before the next one comes, and a pause at the end.
std::vector<std::string> decode_in_reads(std::string_view bytes, const std::vector<size_t>& sizes) {
  KeyDecoder decoder;
  std::vector<std::string> keys;
  auto read = [&](std::string_view piece) {
    feed(decoder, piece);
    for (Decoded d = next_key(decoder, true); d.kind != Decoded::Kind::kNothing;
         d = next_key(decoder, true)) {
      keys.push_back(describe(d));
    }
  };
  size_t at = 0;
  for (size_t size : sizes) {
    read(bytes.substr(at, size));
    at += size;
  }
  read(bytes.substr(at));
  for (const std::string& key : decode_all(decoder)) keys.push_back(key);
  return keys;
}

std::vector<size_t> byte_by_byte(std::string_view bytes) {
  return std::vector<size_t>(bytes.size(), 1);
}

struct SequenceCase {
  const char* terminal;
  const char* key;
  std::string bytes;
  const char* expected;  // as describe() writes it
};

// Every sequence the terminals send for the PC keys.
const SequenceCase kSequences[] = {
    // tmux and xterm alike.
    {"tmux/xterm", "F1", "\x1bOP", "0,59"},
    {"tmux/xterm", "F2", "\x1bOQ", "0,60"},
    {"tmux/xterm", "F3", "\x1bOR", "0,61"},
    {"tmux/xterm", "F4", "\x1bOS", "0,62"},
    {"tmux/xterm", "F5", "\x1b[15~", "0,63"},
    {"tmux/xterm", "F6", "\x1b[17~", "0,64"},
    {"tmux/xterm", "F7", "\x1b[18~", "0,65"},
    {"tmux/xterm", "F8", "\x1b[19~", "0,66"},
    {"tmux/xterm", "F9", "\x1b[20~", "0,67"},
    {"tmux/xterm", "F10", "\x1b[21~", "0,68"},
    {"tmux/xterm", "Alt-F1", "\x1b[1;3P", "0,104"},
    {"tmux/xterm", "Alt-F2", "\x1b[1;3Q", "0,105"},
    {"tmux/xterm", "Alt-F3", "\x1b[1;3R", "0,106"},
    {"tmux/xterm", "Alt-F4", "\x1b[1;3S", "0,107"},
    {"tmux/xterm", "Alt-F5", "\x1b[15;3~", "0,108"},
    {"tmux/xterm", "Alt-F6", "\x1b[17;3~", "0,109"},
    {"tmux/xterm", "Alt-F7", "\x1b[18;3~", "0,110"},
    {"tmux/xterm", "Alt-F8", "\x1b[19;3~", "0,111"},
    {"tmux/xterm", "Alt-F9", "\x1b[20;3~", "0,112"},
    {"tmux/xterm", "Alt-F10", "\x1b[21;3~", "0,113"},
    {"tmux/xterm", "Shift-F1", "\x1b[1;2P", "0,84"},
    {"tmux/xterm", "Shift-F4", "\x1b[1;2S", "0,87"},
    {"tmux/xterm", "Shift-F5", "\x1b[15;2~", "0,88"},
    {"tmux/xterm", "Shift-F10", "\x1b[21;2~", "0,93"},
    {"tmux/xterm", "Ctrl-F1", "\x1b[1;5P", "0,94"},
    {"tmux/xterm", "Ctrl-F5", "\x1b[15;5~", "0,98"},
    {"tmux/xterm", "Ctrl-F10", "\x1b[21;5~", "0,103"},
    {"tmux/xterm", "Ctrl-Alt-F3 (Alt wins)", "\x1b[1;7R", "0,106"},
    {"tmux/xterm", "Ins", "\x1b[2~", "0,82"},
    {"tmux/xterm", "Del", "\x1b[3~", "0,83"},
    {"tmux/xterm", "PageUp", "\x1b[5~", "0,73"},
    {"tmux/xterm", "PageDown", "\x1b[6~", "0,81"},
    {"tmux/xterm", "Up", "\x1b[A", "0,72"},
    {"tmux/xterm", "Down", "\x1b[B", "0,80"},
    {"tmux/xterm", "Right", "\x1b[C", "0,77"},
    {"tmux/xterm", "Left", "\x1b[D", "0,75"},
    {"tmux/xterm", "Up (keypad mode)", "\x1bOA", "0,72"},
    {"tmux/xterm", "Down (keypad mode)", "\x1bOB", "0,80"},
    {"tmux/xterm", "Right (keypad mode)", "\x1bOC", "0,77"},
    {"tmux/xterm", "Left (keypad mode)", "\x1bOD", "0,75"},
    {"tmux/xterm", "Ctrl-Left", "\x1b[1;5D", "0,115"},
    {"tmux/xterm", "Ctrl-Right", "\x1b[1;5C", "0,116"},
    {"tmux/xterm", "Ctrl-Home", "\x1b[1;5H", "0,119"},
    {"tmux/xterm", "Ctrl-End", "\x1b[1;5F", "0,117"},
    {"tmux/xterm", "Shift-Left (no Shift form)", "\x1b[1;2D", "0,75"},
    {"tmux/xterm", "Backspace", "\x7f", "8"},
    {"tmux/xterm", "Ctrl-Backspace, C-h", "\x08", "8"},
    {"tmux/xterm", "Enter", "\r", "13"},
    {"tmux/xterm", "keypad Enter", "\n", "13"},
    {"tmux/xterm", "Tab", "\t", "9"},
    {"tmux/xterm", "Esc", "\x1b", "27"},
    {"tmux/xterm", "Ctrl-C", "\x03", "break"},
    {"tmux", "Home", "\x1b[1~", "0,71"},
    {"tmux", "End", "\x1b[4~", "0,79"},
    {"xterm", "Home", "\x1b[H", "0,71"},
    {"xterm", "End", "\x1b[F", "0,79"},
    {"xterm", "Home (keypad mode)", "\x1bOH", "0,71"},
    {"xterm", "End (keypad mode)", "\x1bOF", "0,79"},
    {"xterm", "keypad Enter (keypad mode)", "\x1bOM", "13"},
    {"xterm", "Shift-Tab", "\x1b[Z", "0,15"},
    // The Linux console.
    {"linux", "F1", "\x1b[[A", "0,59"},
    {"linux", "F2", "\x1b[[B", "0,60"},
    {"linux", "F3", "\x1b[[C", "0,61"},
    {"linux", "F4", "\x1b[[D", "0,62"},
    {"linux", "F5", "\x1b[[E", "0,63"},
    // rxvt.
    {"rxvt", "Home", "\x1b[7~", "0,71"},
    {"rxvt", "End", "\x1b[8~", "0,79"},
    {"rxvt", "F1", "\x1b[11~", "0,59"},
    {"rxvt", "F4", "\x1b[14~", "0,62"},
    {"rxvt", "Ctrl-Left", "\x1bOd", "0,115"},
    {"rxvt", "Ctrl-Right", "\x1bOc", "0,116"},
    {"rxvt", "Ctrl-Home", "\x1b[7^", "0,119"},
    {"rxvt", "Ctrl-End", "\x1b[8^", "0,117"},
    {"rxvt", "Alt-F3", "\x1b\x1b[13~", "0,106"},
    // ESC in front of a key's sequence: its Alt form.
    {"any", "Esc F3", "\x1b\x1bOR", "0,106"},
    {"any", "Esc F5", "\x1b\x1b[15~", "0,108"},
    {"any", "Esc F10", "\x1b\x1b[21~", "0,113"},
    {"any", "Esc F1 (Linux console)", "\x1b\x1b[[A", "0,104"},
    {"any", "Esc Home", "\x1b\x1b[1~", "0,151"},
    {"any", "Esc Up", "\x1b\x1b[A", "0,152"},
};

TEST(KeyDecoder, DecodesEveryTerminalSequence) {
  for (const SequenceCase& c : kSequences) {
    EXPECT_EQ(decode_all(c.bytes), std::vector<std::string>{c.expected})
        << c.terminal << " " << c.key;
  }
}

// A sequence may come in pieces: nothing is decided while more bytes may follow, and the key
// comes with its last byte.
TEST(KeyDecoder, WaitsForTheRestOfASequenceSplitAcrossReads) {
  for (const SequenceCase& c : kSequences) {
    if (c.bytes == "\x1b") continue;  // a lone ESC is never complete while more may follow
    KeyDecoder decoder;
    for (size_t i = 0; i + 1 < c.bytes.size(); ++i) {
      feed(decoder, c.bytes.substr(i, 1));
      EXPECT_EQ(next_key(decoder, true).kind, Decoded::Kind::kNothing)
          << c.terminal << " " << c.key << " after " << i + 1 << " bytes";
    }
    feed(decoder, c.bytes.substr(c.bytes.size() - 1));
    Decoded decoded = next_key(decoder, true);
    EXPECT_EQ(describe(decoded), c.expected) << c.terminal << " " << c.key;
    EXPECT_TRUE(decoder.pending.empty()) << c.terminal << " " << c.key;
  }
}

TEST(KeyDecoder, LoneEscWaitsForThePauseThenIsEsc) {
  KeyDecoder decoder;
  feed(decoder, "\x1b");
  EXPECT_EQ(next_key(decoder, true).kind, Decoded::Kind::kNothing);
  EXPECT_EQ(decoder.pending, "\x1b");
  EXPECT_EQ(describe(next_key(decoder, false)), "27");
  EXPECT_EQ(next_key(decoder, false).kind, Decoded::Kind::kNothing);
}

TEST(KeyDecoder, EscThenAnotherEscAfterThePause) {
  KeyDecoder decoder;
  feed(decoder, "\x1b\x1b");
  EXPECT_EQ(next_key(decoder, true).kind, Decoded::Kind::kNothing);
  EXPECT_EQ(decode_all(decoder), (std::vector<std::string>{"27", "27"}));
}

// The pause after the ESC has passed: the function key that follows is a key of its own.
TEST(KeyDecoder, EscAndAFunctionKeyReadSeparatelyAreTwoKeys) {
  KeyDecoder decoder;
  feed(decoder, "\x1b");
  EXPECT_EQ(describe(next_key(decoder, false)), "27");
  feed(decoder, "\x1bOR");
  EXPECT_EQ(describe(next_key(decoder, true)), "0,61");
}

TEST(KeyDecoder, EscBeforeAnOrdinaryKeyIsEscThenTheKey) {
  struct Case {
    std::string bytes;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"\x1b"
       "a",
       {"27", "97"}},
      {"\x1b"
       "1",
       {"27", "49"}},
      {"\x1b\r", {"27", "13"}},
      {"\x1b\x7f", {"27", "8"}},
      {"\x1b\x03", {"27", "break"}},
      {"\x1b\x1b"
       "a",
       {"27", "27", "97"}},
      {"\x1b\x1bOM", {"27", "13"}},  // keypad Enter has no Alt form here
  };
  for (const Case& c : cases) EXPECT_EQ(decode_all(c.bytes), c.expected) << c.bytes.substr(1);
}

// Bytes stop coming in the middle of a sequence: they are taken as typed.
TEST(KeyDecoder, UnfinishedSequenceAfterThePauseIsTakenAsTyped) {
  struct Case {
    std::string bytes;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"\x1b[", {"27", "91"}},
      {"\x1bO", {"27", "79"}},
      {"\x1b[1;", {"27", "91", "49", "59"}},
      {"\x1b[[", {"27", "91", "91"}},
      {"\x1b\x1b[", {"27", "27", "91"}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_all(c.bytes), c.expected) << c.bytes.substr(1);
}

TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
  const std::string unknown[] = {
      "\x1b[?1;2c",     // a device attributes answer
      "\x1b[200~",      // bracketed paste start
      "\x1b[99~",       // no such key
      "\x1b[1;5E",      // keypad 5 with Ctrl
      "\x1b[2 q",       // an intermediate byte
      "\x1b[>0;95;0c",  // private parameters
      "\x1bOZ",         // no such SS3 key
      "\x1b[[Z",        // no such Linux console key
      "\x1b\x1b[99~",   // Alt with an unknown key
      "\x1b[3A",        // a cursor movement, not a key
  };
  for (const std::string& sequence : unknown) {
    EXPECT_EQ(decode_all(sequence + "x"), std::vector<std::string>{"120"}) << sequence.substr(1);
  }
}

// The bytes of an over-long sequence are not kept while it goes on; it is dropped up to and with
// its final byte, and what follows it is a key again.
TEST(KeyDecoder, OverlongUnknownSequenceIsDroppedWithoutWaiting) {
  KeyDecoder decoder;
  feed(decoder, "\x1b[" + std::string(40, '1'));
  EXPECT_EQ(next_key(decoder, true).kind, Decoded::Kind::kNothing);
  EXPECT_TRUE(decoder.pending.empty());
  feed(decoder, "~x");
  EXPECT_EQ(decode_all(decoder), (std::vector<std::string>{"120"}));
}

// Longer than 32 bytes, a sequence is dropped whole even where it would name a key, so it gives
// the same whether it is read at once or byte by byte.
TEST(KeyDecoder, OverlongSequencesAreDroppedWhole) {
  struct Case {
    std::string bytes;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"\x1b[" + std::string(32, '0') + "1~x", {"120"}},          // 33 parameter bytes: not Home
      {"\x1b[" + std::string(28, '0') + "1~x", {"0,71", "120"}},  // 32 bytes in all: Home
      {"\x1bO" + std::string(31, '1') + "Px", {"120"}},           // SS3 with 31 digits
      {"\x1b\x1b[" + std::string(30, '0') + "1~x", {"120"}},      // Alt form, 34 bytes
      {"\x1b\x1bO" + std::string(30, '7') + "wx", {"120"}},       // ESC, then a keypad 7: 34 bytes
      {"\x1b\x1bOwx", {"27", "55", "120"}},                       // the same short: Esc, 7
      {"\x1b[" + std::string(40, '1') + "\rx", {"13", "120"}},    // broken off by a control byte
      {"\x1bO" + std::string(40, '1') + ";x", {"59", "120"}},     // ";" is no SS3 byte
      {"\x1b[" + std::string(40, '1'), {}},                       // unfinished, then a pause
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode_all(c.bytes), c.expected) << c.bytes.substr(1);
    EXPECT_EQ(decode_in_reads(c.bytes, byte_by_byte(c.bytes)), c.expected)
        << "byte by byte: " << c.bytes.substr(1);
  }
}

// The rest of an over-long sequence is waited for only as long as any sequence: after the pause
// the next byte is a key of its own.
TEST(KeyDecoder, OverlongSequenceCutOffByThePauseEndsThere) {
  KeyDecoder decoder;
  feed(decoder, "\x1b[" + std::string(40, '1'));
  EXPECT_EQ(next_key(decoder, true).kind, Decoded::Kind::kNothing);
  EXPECT_TRUE(awaits_more_bytes(decoder));
  EXPECT_EQ(next_key(decoder, false).kind, Decoded::Kind::kNothing);
  EXPECT_FALSE(awaits_more_bytes(decoder));
  feed(decoder, "x");
  EXPECT_EQ(decode_all(decoder), (std::vector<std::string>{"120"}));
}

// A control byte cannot be part of a sequence: the sequence before it is dropped and the byte
// is a key of its own.
TEST(KeyDecoder, ControlByteBreaksOffASequence) {
  EXPECT_EQ(decode_all("\x1b[1\x03"), std::vector<std::string>{"break"});
  EXPECT_EQ(decode_all("\x1bO\r"), std::vector<std::string>{"13"});
  EXPECT_EQ(decode_all("\x1b[[\t"), std::vector<std::string>{"9"});
}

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
