// SPDX-License-Identifier: MIT
// Key names and key scripts.

#include "console/keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/key_script.h"

namespace {

using console::break_key;
using console::char_key;
using console::extended_key;
using console::Key;

struct NamedCase {
  const char* name;
  Key key;
};

class KeyNamedTest : public ::testing::TestWithParam<NamedCase> {};

// The lookup may give nothing, so the ASSERT has to stop the test before the optional is
// dereferenced.
TEST_P(KeyNamedTest, NameGivesItsKey) {
  std::optional<Key> key = testing_support::key_named(GetParam().name);
  ASSERT_TRUE(key.has_value()) << GetParam().name;
  EXPECT_EQ(*key, GetParam().key) << GetParam().name;
}

// The function keys run in three blocks of ten scan codes: F1 to F10 from 59, Shift from 84, Alt
// from 104, so Alt-F5 is 104 + 4 = 108. A Ctrl letter is its place in the alphabet, as 26 for Z,
// but Ctrl-C also carries the break flag.
INSTANTIATE_TEST_SUITE_P(
    Names, KeyNamedTest,
    ::testing::Values(
        NamedCase{"F1", extended_key(59)}, NamedCase{"F4", extended_key(62)},
        NamedCase{"F10", extended_key(68)}, NamedCase{"Alt-F1", extended_key(104)},
        NamedCase{"Alt-F3", extended_key(106)}, NamedCase{"Alt-F5", extended_key(108)},
        NamedCase{"Alt-F10", extended_key(113)}, NamedCase{"Shift-F1", extended_key(84)},
        NamedCase{"Shift-F10", extended_key(93)}, NamedCase{"Enter", char_key(13)},
        NamedCase{"Esc", char_key(27)}, NamedCase{"Tab", char_key(9)},
        NamedCase{"Backspace", char_key(8)}, NamedCase{"Home", extended_key(71)},
        NamedCase{"End", extended_key(79)}, NamedCase{"Up", extended_key(72)},
        NamedCase{"Down", extended_key(80)}, NamedCase{"Left", extended_key(75)},
        NamedCase{"Right", extended_key(77)}, NamedCase{"PageUp", extended_key(73)},
        NamedCase{"PageDown", extended_key(81)}, NamedCase{"Ins", extended_key(82)},
        NamedCase{"Del", extended_key(83)}, NamedCase{"Ctrl-Left", extended_key(115)},
        NamedCase{"Ctrl-Right", extended_key(116)}, NamedCase{"Ctrl-Home", extended_key(119)},
        NamedCase{"Ctrl-End", extended_key(117)}, NamedCase{"Ctrl-Break", break_key()},
        NamedCase{"Ctrl-C", Key{3, 0, true}}, NamedCase{"Ctrl-A", char_key(1)},
        NamedCase{"Ctrl-E", char_key(5)}, NamedCase{"Ctrl-Z", char_key(26)}),
    [](const auto& test) {  // test names take no "-"
      // Alt-F1 becomes Alt_F1. The names stay distinct, as none of them has an underscore already.
      std::string name = test.param.name;
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

// The match is exact: case counts, numbers run from 1 to 10 without a leading zero, a bare prefix
// is no name, and Ctrl takes one capital letter. A single "A" is not a name either, which lets a
// script use it as typed text.
TEST(KeyNamed, UnknownNamesGiveNothing) {
  for (const char* name : {"", "f1", "F0", "F11", "F01", "Alt-F11", "Alt-", "Shift-F0", "enter",
                           "ENTER", "Ctrl-a", "Ctrl-", "Ctrl-AB", "Break", "A", "Ctrl-1"}) {
    EXPECT_FALSE(testing_support::key_named(name).has_value()) << '"' << name << '"';
  }
}

// A word that is a key name gives one key, another word one key per character: "MAIL" gives four,
// "F10" one with scan code 68.
TEST(KeyScript, WordsAreKeyNamesOrTypedText) {
  std::vector<Key> expected = {char_key('M'), char_key('A'),    char_key('I'), char_key('L'),
                               char_key(13),  extended_key(68), char_key('y'), char_key(13)};
  EXPECT_EQ(testing_support::keys({"MAIL", "Enter", "F10", "y", "Enter"}), expected);
}

// Text that happens to spell a key name needs this way in: "Esc" gives three letters here, not
// code 27. The byte E9 must come out as code 233, not as a negative value from a signed char.
TEST(KeyScript, TypedDoesNotLookNamesUp) {
  std::vector<Key> expected = {char_key('E'), char_key('s'), char_key('c'), char_key(0xE9)};
  EXPECT_EQ(testing_support::typed("Esc\xE9"), expected);
  EXPECT_TRUE(testing_support::typed("").empty());
}

}  // namespace
