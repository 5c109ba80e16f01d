// SPDX-License-Identifier: MIT
#include "files/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "errors/failure.h"

namespace files {
namespace {

// The error number raised by `action`, or 0 when it finishes.
int error_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const errors::Failure& failure) {
    // Other kinds of exception are not caught here and fail the test that raised them.
    return failure.error_number;
  }
  // Tests also compare with this 0 to show that a value just inside a limit is accepted.
  return 0;
}

// A number that is not negative starts with a blank where the minus sign would stand. Seven digits
// are kept: 12345678 has eight, so it is rounded and written with an exponent.
TEST(NumberToText, IsTheNumberTextWithoutTrailingBlank) {
  EXPECT_EQ(number_to_text(5), " 5");
  EXPECT_EQ(number_to_text(1000), " 1000");
  EXPECT_EQ(number_to_text(-7), "-7");
  EXPECT_EQ(number_to_text(0.5f), " .5");
  EXPECT_EQ(number_to_text(12345678), " 1.234568E+07");
}

struct TextToNumberCase {
  const char* text;
  float value;
};

// Blanks, tabs and line ends are skipped wherever they stand, so "1 E 2" is 100. Reading stops at
// the first character that cannot continue the number and keeps what came before: "12-3" is 12,
// and "1E+" is 1 because the exponent has no digits. A text with no number at its start is 0 and
// not an error.
TEST(TextToNumber, ReadsDecimalNumbers) {
  const TextToNumberCase cases[] = {
      {" 12 3", 123},
      {"12AB", 12},
      {"", 0},
      {"ABC", 0},
      {"-.5", -0.5f},
      {"1E2", 100},
      {"1e2", 100},
      {"1D2", 100},
      {"2.5E-1", 0.25f},
      {"1E+3", 1000},
      {"+7", 7},
      {"\t4\n2", 42},
      {"1.2.3", 1.2f},
      {"5.", 5},
      {".", 0},
      {"-", 0},
      {"E5", 0},
      {"1E", 1},
      {"1E+", 1},
      {"1E-", 1},
      {"1 E 2", 100},
      {"12,5", 12},
      {"0042", 42},
      {"3\r4", 3},
      {"1E-50", 0},
      {"0E99999", 0},
      {"-0", 0},
      {"12-3", 12},
      {"0.1", 0.1f},
      {"0000", 0},
      {"9999999", 9999999},            // seven plain digits, as an index entry holds four
      {"16777217", 16777216},          // rounded to the nearest float
      {"1.701412E+38", 1.701412e38f},  // the largest number
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_to_number(c.text), c.value) << '"' << c.text << '"';
  }
  // Negative zero compares equal to zero, so the table above cannot tell them apart; the sign bit
  // can.
  EXPECT_FALSE(std::signbit(text_to_number("-0")));
}

// &H starts hexadecimal digits, &O or & alone octal ones: &17 is 1 * 8 + 7 = 15. A digit outside
// the base ends the number, so &18 is 1. &HFFFF is 65535 and does not wrap to -1.
TEST(TextToNumber, ReadsHexadecimalAndOctalWholeNumbers) {
  const TextToNumberCase
      cases[] =
          {
              {"&H1F", 31}, {"&hff", 255}, {"&HFFFF", 65535}, {"&H1G", 1},
              {"&H", 0},    {"&O17", 15},  {"&17", 15},       {"&o7", 7},
              {"&18", 1},   {"&", 0},      {"& H 10", 16},  // blanks are ignored here too
              {"&X", 0},    {"-&H10", 0},                   // a sign before & is not a number
          };
  for (const auto& c : cases) {
    EXPECT_EQ(text_to_number(c.text), c.value) << '"' << c.text << '"';
  }
}

// The largest number is the float 2^127 + 2^104, about 1.701412E+38. Floats of this size lie 2^104
// apart, and the two long &H texts sit on either side of the limit: the one with 800001 is exactly
// the largest number and passes, the one with 800002 is the next float and fails. The limit holds
// for negative numbers too.
TEST(TextToNumber, OverflowBeyondTheLargestNumberIsError6) {
  for (const char* text : {"1.701413E+38", "1.7014122E+38", "2E38", "-2E38", "1E39",
                           "1E99999999999", "9D99", "&H80000200000000000000000000000000"}) {
    EXPECT_EQ(error_of([&] { text_to_number(text); }), 6) << text;
  }
  EXPECT_EQ(error_of([] { text_to_number("1.701412E+38"); }), 0);
  EXPECT_EQ(error_of([] { text_to_number("&H80000100000000000000000000000000"); }), 0);
  EXPECT_EQ(error_of([] { text_to_number("-1.7E38"); }), 0);
}

// Texts far longer than the digits a number keeps still read as their whole value.
TEST(TextToNumber, LongTextsReadAsTheirWholeValue) {
  // Long enough that neither the digits nor an exponent written with them fits an ordinary
  // integer, so the reader has to count places and cap the exponent instead of adding digits up
  // blindly.
  const std::string zeros(100000, '0');
  const std::string nines(100000, '9');
  // Digits and exponent must be weighed together before the size is judged. In "." + zeros +
  // "5E100005" the 5 stands at decimal place 100001, so the value is 5 * 10^(100005 - 100001) =
  // 50000, although either part alone would be far out of range.
  const struct {
    std::string text;
    float value;
  } cases[] = {
      {zeros + "42", 42},
      {"-" + zeros + "7.5", -7.5f},
      {zeros, 0},
      {"0." + zeros + "1", 0},  // too small to hold
      {"1." + zeros + "E5", 1e5f},
      {"." + zeros + "5E100005", 5e4f},
      {"1E" + zeros + "5", 1e5f},
      {"1E-" + nines, 0},
      {"0E" + nines, 0},
      {"&H" + zeros + "FF", 255},
      // 16777217 lies halfway between two floats: the digits far behind it decide the way.
      {"16777217." + zeros, 16777216},
      {"16777217." + zeros + "1", 16777218},
      {"16777217" + zeros + "1E-100001", 16777218},
      {"-16777217." + zeros + "1E0", -16777218},
  };
  for (const auto& c : cases) {
    // Only the start of the text and its length are printed, since a failing case can be over
    // 100000 characters long.
    EXPECT_EQ(text_to_number(c.text), c.value) << c.text.substr(0, 20) << "... " << c.text.size();
  }
  // The last text has a negative exponent and still overflows: 10^100000 / 10^3 is 10^99997.
  for (const std::string& text : {"1" + zeros, "1E" + nines, "&H1" + zeros, "-1" + zeros + "E-3"}) {
    EXPECT_EQ(error_of([&] { text_to_number(text); }), 6) << text.substr(0, 20);
  }
}

// Texts are compared and not floats, because seven digits do not bring back each float exactly:
// 12345678 is written as 1.234568E+07, which reads as 12345680 and is written the same way again.
TEST(TextToNumber, ReadsBackEveryNumberText) {
  for (float value : {0.5f, -7.0f, 12345678.0f, 1e-8f, -0.01234567f, 0.1f, 9999999.0f}) {
    float back = text_to_number(number_to_text(value));
    EXPECT_EQ(number_to_text(back), number_to_text(value));
  }
}

// Halves go away from zero on both sides, so 2.5 gives 3, where rounding to even would give 2, and
// -2.5 gives -3.
TEST(RoundToWhole, RoundsHalvesAwayFromZero) {
  const struct {
    float value;
    int whole;
  } cases[] = {
      {2.5f, 3},
      {-2.5f, -3},
      {0.5f, 1},
      {-0.5f, -1},
      {0.49f, 0},
      {-0.49f, 0},
      {2.7f, 3},
      {-2.7f, -3},
      {1.5f, 2},
      {7, 7},
      {32767.4f, 32767},
      {-32768, -32768},
      {-32768.4f, -32768},
      {0.0f, 0},
      // The floats just below a half: a half added in float arithmetic would round them up.
      {0.49999997f, 0},
      {-0.49999997f, 0},
      {2.4999998f, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(round_to_whole(c.value), c.whole) << c.value;
  }
}

// The range of -32768 to 32767 applies to the rounded value: 32767.4 rounds into it and passes,
// 32767.5 rounds to 32768 and fails. NAN needs care because its comparisons with both limits are
// false, so a check for "too small or too large" would let it through.
TEST(RoundToWhole, OutsideTheWholeNumberRangeIsError6) {
  for (float value : {32767.5f, 32768.0f, -32768.5f, -40000.0f, 1e30f, NAN, INFINITY}) {
    EXPECT_EQ(error_of([&] { round_to_whole(value); }), 6) << value;
  }
}

// Goes down and not towards zero, so -0.01 gives -1. Unlike round_to_whole it has no range limit,
// and 1e20 comes back as it is.
TEST(WholePart, IsTheLargestWholeNumberNotAbove) {
  EXPECT_EQ(whole_part(2.7f), 2);
  EXPECT_EQ(whole_part(-2.5f), -3);
  EXPECT_EQ(whole_part(-3), -3);
  EXPECT_EQ(whole_part(0.99f), 0);
  EXPECT_EQ(whole_part(-0.01f), -1);
  EXPECT_EQ(whole_part(1e20f), 1e20f);
}

// Codes are compared one by one, so "10" comes before "9". They must be taken as unsigned: as a
// signed char \x80 is negative and would sort before "~".
TEST(TextOrder, ComparesUnsignedCodesAndPutsBeginningsFirst) {
  const struct {
    std::string a;
    std::string b;
  } lower_first[] = {
      {"AB", "ABC"},    {"Z", "a"},           {"", "A"},     {" ", "0"},
      {"10", "9"},      {"AZ", "B"},          {"~", "\x80"}, {"A", "\xff"},
      {"\x01", "\x7f"}, {"AB\x80", "AB\x81"}, {"ZZ9", "~~"}, {"zz", "~~"},
  };
  // Each pair is tried both ways round, and the results must be exactly -1 and 1, not just of the
  // right sign.
  for (const auto& c : lower_first) {
    EXPECT_EQ(text_order(c.a, c.b), -1) << c.a << " < " << c.b;
    EXPECT_EQ(text_order(c.b, c.a), 1) << c.b << " > " << c.a;
  }
  EXPECT_EQ(text_order("SMITH", "SMITH"), 0);
  EXPECT_EQ(text_order("", ""), 0);
  // The lengths are given so that the NUL is part of the text. A comparison that stopped there
  // would see "A" twice and give 0.
  EXPECT_EQ(text_order(std::string("A\0B", 3), std::string("A\0C", 3)), -1);
}

// Positions count from 1. A count that runs past the end is cut to what is there, and a position
// just past the end, 6 in ABCDE, gives an empty text and no error.
TEST(TextHelpers, TakeParts) {
  EXPECT_EQ(left_text("ABCDE", 2), "AB");
  EXPECT_EQ(left_text("ABC", 10), "ABC");
  EXPECT_EQ(left_text("ABC", 0), "");
  EXPECT_EQ(right_text("ABCDE", 2), "DE");
  EXPECT_EQ(right_text("ABC", 10), "ABC");
  EXPECT_EQ(right_text("ABC", 0), "");
  EXPECT_EQ(middle_text("ABCDE", 2, 3), "BCD");
  EXPECT_EQ(middle_text("ABCDE", 2), "BCDE");
  EXPECT_EQ(middle_text("ABCDE", 4, 10), "DE");
  EXPECT_EQ(middle_text("ABCDE", 5, 1), "E");
  EXPECT_EQ(middle_text("ABCDE", 6, 1), "");
  EXPECT_EQ(middle_text("ABCDE", 1, 0), "");
  EXPECT_EQ(blanks(3), "   ");
  EXPECT_EQ(blanks(0), "");
  EXPECT_EQ(copies_of_first(3, "XY"), "XXX");
  EXPECT_EQ(copies_of_first(0, "XY"), "");
}

// An empty text to copy from is refused even for 0 copies, while 0 copies of "XY" are simply
// empty.
TEST(TextHelpers, CountsAndPositionsOutOfRangeAreError5) {
  const std::function<void()> failing[] = {
      [] { left_text("ABC", -1); },
      [] { right_text("ABC", -1); },
      [] { middle_text("ABC", 0, 1); },
      [] { middle_text("ABC", -3); },
      [] { blanks(-1); },
      [] { copies_of_first(-1, "X"); },
      [] { copies_of_first(3, ""); },
      [] { copies_of_first(0, ""); },
      [] { find_text("ABC", "B", 0); },
  };
  for (size_t i = 0; i < std::size(failing); ++i) {
    EXPECT_EQ(error_of(failing[i]), 5) << "case " << i;
  }
}

// The result counts from the beginning of the text even when the search starts later: BC sought
// from 3 in ABCABC is found at 5. A start past the end gives 0, whereas a start of 0 is an error.
TEST(FindText, GivesTheFirstPositionOrZero) {
  EXPECT_EQ(find_text("ABCABC", "BC"), 2);
  EXPECT_EQ(find_text("ABCABC", "BC", 3), 5);
  EXPECT_EQ(find_text("ABCABC", "BC", 5), 5);
  EXPECT_EQ(find_text("ABCABC", "BC", 6), 0);
  EXPECT_EQ(find_text("ABCABC", "X"), 0);
  EXPECT_EQ(find_text("AB", "ABC"), 0);
  EXPECT_EQ(find_text("ABC", "ABC"), 1);
  EXPECT_EQ(find_text("ABC", "C", 9), 0);
  EXPECT_EQ(find_text("abc", "B"), 0);  // no case folding
  // An empty needle is found at the start position while that lies inside the text.
  EXPECT_EQ(find_text("ABC", ""), 1);
  EXPECT_EQ(find_text("ABC", "", 3), 3);
  EXPECT_EQ(find_text("ABC", "", 4), 0);
  EXPECT_EQ(find_text("", ""), 0);
}

// Characters are overwritten from the position on, and what does not fit is dropped: at 4 in ABCDE
// there is room for two, so "xyz" gives ABCxy.
TEST(ReplaceMiddle, NeverChangesTheLength) {
  const struct {
    const char* text;
    int position;
    const char* replacement;
    const char* result;
  } cases[] = {
      {"ABCDE", 2, "xy", "AxyDE"}, {"ABCDE", 4, "xyz", "ABCxy"},     {"ABCDE", 5, "xyz", "ABCDx"},
      {"ABCDE", 1, "", "ABCDE"},   {"ABCDE", 1, "vwxyz12", "vwxyz"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    replace_middle(text, c.position, c.replacement);
    EXPECT_EQ(text, c.result) << c.text << " at " << c.position;
  }
}

// Valid positions run from 1 to the length, so 6 in ABCDE is refused here although middle_text
// accepts it. The position has to be checked before the first character is written, or the text
// would not be left as it was.
TEST(ReplaceMiddle, PositionOutsideTheTextIsError5AndLeavesItAlone) {
  for (int position : {0, -1, 6}) {
    std::string text = "ABCDE";
    EXPECT_EQ(error_of([&] { replace_middle(text, position, "x"); }), 5) << position;
    EXPECT_EQ(text, "ABCDE");
  }
  // An empty text has no valid position, so even 1 fails.
  std::string empty;
  EXPECT_EQ(error_of([&] { replace_middle(empty, 1, "x"); }), 5);
}

}  // namespace
}  // namespace files
