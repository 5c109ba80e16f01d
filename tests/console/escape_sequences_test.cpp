// SPDX-License-Identifier: MIT
// The escape sequences of the terminals through the key decoder: every key's sequence, sequences
// split across reads, Esc and the pause, unknown and over-long sequences.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_decoder.h"
#include "tests/console/decoding.h"

namespace console {
namespace {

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

}  // namespace
}  // namespace console
