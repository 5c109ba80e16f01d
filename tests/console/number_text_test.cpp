// SPDX-License-Identifier: MIT
#include "console/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace console {
namespace {

struct NumberTextCase {
  float value;
  const char* text;
};

void expect_texts(const NumberTextCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    EXPECT_EQ(number_text(cases[i].value), cases[i].text)
        << "value " << static_cast<double>(cases[i].value);
  }
}

TEST(NumberText, WholeNumbersPrintAsPlainDigitsBehindTheSign) {
  const NumberTextCase cases[] = {
      {0.0f, " 0"},
      {42.0f, " 42"},
      {-1.0f, "-1"},
      {7.0f, " 7"},
      {-7.0f, "-7"},
      {1000.0f, " 1000"},
      {1e6f, " 1000000"},
      {9999999.0f, " 9999999"},
      {-9999999.0f, "-9999999"},
      {1234500.0f, " 1234500"},
  };
  expect_texts(cases, std::size(cases));
}

TEST(NumberText, FractionsHaveNoZeroBeforeThePoint) {
  const NumberTextCase cases[] = {
      {0.5f, " .5"},
      {0.05f, " .05"},
      {12.5f, " 12.5"},
      {-0.5f, "-.5"},
      {0.1f, " .1"},
      {1.0f / 3.0f, " .3333333"},
      {2.0f / 3.0f, " .6666667"},
      {123.456f, " 123.456"},
      {0.1234567f, " .1234567"},
  };
  expect_texts(cases, std::size(cases));
}

TEST(NumberText, ExponentFormOutsideTheFixedRange) {
  const NumberTextCase cases[] = {
      {1e7f, " 1E+07"},
      {12345678.0f, " 1.234568E+07"},
      {1e-8f, " 1E-08"},
      {-0.01234567f, "-1.234567E-02"},
      {12345000.0f, " 1.2345E+07"},
      {1e10f, " 1E+10"},
      {std::numeric_limits<float>::max(), " 3.402823E+38"},
      {std::numeric_limits<float>::min(), " 1.175494E-38"},
      // Subnormals continue the same form with two exponent digits.
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
  };
  expect_texts(cases, std::size(cases));
}

// The fixed form holds while the exponent e is at least -7 and digits + e is at most 7.
TEST(NumberText, BoundariesBetweenFixedAndExponentForms) {
  const NumberTextCase cases[] = {
      {9999999.0f, " 9999999"},        // n + e = 7
      {10000000.0f, " 1E+07"},         // n + e = 8
      {1e-7f, " .0000001"},            // e = -7
      {1.5e-7f, " 1.5E-07"},           // e = -8 although the value is above 1e-7
      {0.1234567f, " .1234567"},       // e = -7 with seven digits
      {0.01234567f, " 1.234567E-02"},  // e = -8
      {0.012f, " .012"},               // e = -3
      {0.0000012f, " .0000012"},       // e = -7
      {0.00000012f, " 1.2E-07"},       // e = -8
  };
  expect_texts(cases, std::size(cases));
}

// Exact single-precision ties at the eighth digit go up in magnitude, never to even.
TEST(NumberText, HalvesRoundUpInMagnitudeOnTheExactValue) {
  const NumberTextCase cases[] = {
      {12345665.0f, " 1.234567E+07"},  // tie, half-to-even would give ...566
      {16777215.0f, " 1.677722E+07"},
      {1048576.5f, " 1048577"},  // tie, half-to-even would give ...576
      {-1048576.5f, "-1048577"},
      {1048575.5f, " 1048576"},
      {0.99999994f, " .9999999"},  // 0.99999994039..., below the half
  };
  expect_texts(cases, std::size(cases));
}

// Seven nines followed by a digit of 5 or more carry into one more digit, which can move the
// number from one form to the other.
TEST(NumberText, RoundingCarriesIntoANewDigit) {
  const NumberTextCase cases[] = {
      {0.00999999977648f, " .01"},      // the float below 0.01: 9.99999977648E-03
      {9.99999997475e-7f, " .000001"},  // exponent form before rounding, fixed after
      {99999997952.0f, " 1E+11"},      {99999992.0f, " 9.999999E+07"},  // 9999999|2: no carry
      {99.99999237f, " 99.99999"},  // the float below 100, 9999999|237: no carry
  };
  expect_texts(cases, std::size(cases));
}

TEST(NumberText, NegativeZeroPrintsAsZero) {
  EXPECT_EQ(number_text(-0.0f), " 0");
}

}  // namespace
}  // namespace console
