// SPDX-License-Identifier: MIT
// Fuzz target: text to number. Any text gives a finite number or error 6 "Overflow"; the number's
// text reads back without overflow to the same value within the 7 digits it keeps, and exactly
// for whole numbers of up to 7 digits.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "errors/failure.h"
#include "files/numbers.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

constexpr int kOverflow = 6;

// The number of `text`, or false after error 6; any other failure is a fault.
bool read_number(std::string_view text, float* value) {
  try {
    *value = files::text_to_number(text);
    return true;
  } catch (const errors::Failure& failure) {
    FUZZ_CHECK(failure.error_number == kOverflow, "text to number fails only with overflow");
    return false;
  }
}

void check_number_text(float value) {
  const std::string text = files::number_to_text(value);
  FUZZ_CHECK(!text.empty() && text.size() <= 13, "a sign, 7 digits, a point and E+nn at most");
  FUZZ_CHECK((text[0] == '-') == (value < 0), "the sign is \"-\" exactly for negative numbers");
  FUZZ_CHECK(text[0] == '-' || text[0] == ' ', "a blank stands for the plus sign");

  float again = 0;
  FUZZ_CHECK(read_number(text, &again), "a printed number reads back without overflow");
  // Rounding to 7 significant digits and back to single precision loses at most half a unit
  // of the 7th digit and half a unit of the float.
  const double tolerance = std::fabs(double(value)) * 6e-7 + 0x1p-149;
  FUZZ_CHECK(std::fabs(double(again) - double(value)) <= tolerance,
             "a printed number reads back as the same value within 7 digits");
  if (value == std::floor(value) && std::fabs(value) < 1e7f) {
    FUZZ_CHECK(again == value, "a whole number of up to 7 digits reads back exactly");
  }
  // As a printed item, with its trailing blank, the text reads the same.
  float item = 0;
  FUZZ_CHECK(read_number(text + " ", &item) && item == again, "the trailing blank is ignored");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  float value = 0;
  if (!read_number(text, &value)) return 0;
  FUZZ_CHECK(std::isfinite(value), "a number read is finite");
  FUZZ_CHECK(std::fabs(value) <= 1.7015e38f, "a number read lies within about 1.7E+38");
  check_number_text(value);
  return 0;
}
