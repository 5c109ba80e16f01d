// SPDX-License-Identifier: MIT
#include "files/numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "console/number_text.h"
#include "errors/failure.h"
#include "files/errors.h"

namespace files {

namespace {

// The largest number a text may read as, about 1.7E+38: the float nearest 1.701412E+38 (just
// above 2^127), so that every number printed up to there reads back. Texts reading as more
// overflow.
constexpr float kLargestNumber = 1.701412e38f;

int digit_value(char c, int base) {
  int value = 99;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

// The value rounded to a float, or error 6 when that lies beyond the largest number.
float checked_number(double value) {
  if (std::fabs(value) >= 0x1p128) errors::raise_error(errors::kOverflow);
  auto rounded = static_cast<float>(value);
  if (std::fabs(rounded) > kLargestNumber) errors::raise_error(errors::kOverflow);
  return rounded;
}

// Significant digits kept of a mantissa: more than the longest exact decimal form of a float or
// of a point halfway between two floats (about 112 digits), so that the digits kept and a mark
// for any other digit after them round to the float the whole text rounds to.
constexpr size_t kKeptDigits = 120;
// An exponent is held here at most: far beyond the exponents that overflow or give 0.
constexpr int64_t kExponentBound = 1'000'000'000'000;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

void take_mantissa_digit(NumberScan& scan, char c) {
  scan.any_digit = true;
  if (scan.digits.empty() && c == '0') {  // a leading zero only moves the point
    if (scan.point) --scan.scale;
    return;
  }
  if (scan.digits.size() < kKeptDigits) {
    scan.digits += c;
    if (scan.point) --scan.scale;
    return;
  }
  if (c != '0') scan.more_digits = true;
  if (!scan.point) ++scan.scale;
}

void take_exponent_digit(NumberScan& scan, char c) {
  scan.part = NumberScan::Part::kExponentDigits;
  scan.exponent = std::min(scan.exponent * 10 + (c - '0'), kExponentBound);
}

void take_radix_digit(NumberScan& scan, char c) {
  const int digit = digit_value(c, scan.radix);
  if (digit < 0) {
    scan.part = NumberScan::Part::kDone;
    return;
  }
  scan.radix_value = scan.radix_value * scan.radix + digit;
  if (scan.radix_value >= 0x1p128) {
    scan.overflow = true;
    scan.part = NumberScan::Part::kDone;
  }
}

// The decimal number as strtof reads it: sign, the digits kept and a 1 for the digits left out
// (it lies strictly between the neighbours they could have made), and the power of ten.
float decimal_number(const NumberScan& scan) {
  if (!scan.any_digit) return 0;
  std::string form = scan.negative ? "-" : "";
  form += scan.digits.empty() ? "0" : scan.digits;
  int64_t power = scan.scale + (scan.exponent_negative ? -scan.exponent : scan.exponent);
  if (scan.more_digits) {
    form += '1';
    --power;
  }
  form += 'E';
  form += std::to_string(power);
  // strtof rounds the decimal text correctly to the nearest float; its ERANGE on overflow is
  // covered by the range check, and a value too small to hold comes back as 0 or a subnormal.
  const float value = std::strtof(form.c_str(), nullptr);
  if (std::isinf(value) || std::fabs(value) > kLargestNumber)
    errors::raise_error(errors::kOverflow);
  return value == 0 ? 0.0f : value;
}

}  // namespace

std::string number_to_text(float value) {
  return console::number_text(value);
}

float text_to_number(std::string_view text) {
  // Up to 7 plain digits (an index entry's record number): a whole number every float holds
  // exactly, as the full reading below gives it.
  if (!text.empty() && text.size() <= 7 &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    int value = 0;
    for (char c : text) value = value * 10 + (c - '0');
    return static_cast<float>(value);
  }
  NumberScan scan;
  for (char c : text) scan_number_character(scan, c);
  return scanned_number(scan);
}

void scan_number_character(NumberScan& scan, char c) {
  using Part = NumberScan::Part;
  if (c == ' ' || c == '\t' || c == '\n') return;  // ignored wherever they stand
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  switch (scan.part) {
    case Part::kStart:
      if (c == '&') {
        scan.part = Part::kAmpersand;
        return;
      }
      scan.part = Part::kMantissa;
      if (c == '+' || c == '-') {
        scan.negative = c == '-';
        return;
      }
      scan_number_character(scan, c);
      return;
    case Part::kAmpersand:
      scan.part = Part::kRadix;
      if (c == 'H' || c == 'O') {
        scan.radix = c == 'H' ? 16 : 8;
      } else if (is_digit(c)) {
        scan.radix = 8;
        take_radix_digit(scan, c);
      } else {
        scan.part = Part::kDone;  // & and anything else is no number: 0
      }
      return;
    case Part::kRadix:
      take_radix_digit(scan, c);
      return;
    case Part::kMantissa:
      if (is_digit(c)) {
        take_mantissa_digit(scan, c);
      } else if (c == '.' && !scan.point) {
        scan.point = true;
      } else if ((c == 'E' || c == 'D') && scan.any_digit) {
        scan.part = Part::kExponentStart;
      } else {
        scan.part = Part::kDone;
      }
      return;
    case Part::kExponentStart:
      if (c == '+' || c == '-') {
        scan.exponent_negative = c == '-';
        scan.part = Part::kExponentSign;
      } else if (is_digit(c)) {
        take_exponent_digit(scan, c);
      } else {
        scan.part = Part::kDone;
      }
      return;
    case Part::kExponentSign:
    case Part::kExponentDigits:
      if (is_digit(c)) {
        take_exponent_digit(scan, c);
      } else {
        scan.part = Part::kDone;
      }
      return;
    case Part::kDone:
      return;
  }
}

float scanned_number(const NumberScan& scan) {
  if (scan.radix == 0) return decimal_number(scan);
  if (scan.overflow) errors::raise_error(errors::kOverflow);
  return checked_number(scan.radix_value);
}

int round_to_whole(float value) {
  // Halves away from zero. A float and a half are exact in a double, and a float this large is
  // whole already; the maths library is not needed for it (nor loaded at every start).
  double rounded = static_cast<double>(value);
  if (std::fabs(rounded) < 8388608.0) {
    rounded = static_cast<double>(static_cast<int64_t>(rounded + (rounded < 0 ? -0.5 : 0.5)));
  }
  if (!(rounded >= -32768 && rounded <= 32767)) errors::raise_error(errors::kOverflow);
  return static_cast<int>(rounded);
}

float whole_part(float value) {
  return std::floor(value);
}

int text_order(std::string_view a, std::string_view b) {
  size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::string left_text(std::string_view text, int count) {
  if (count < 0) errors::raise_error(errors::kIllegalFunctionCall);
  return std::string(text.substr(0, static_cast<size_t>(count)));
}

std::string right_text(std::string_view text, int count) {
  if (count < 0) errors::raise_error(errors::kIllegalFunctionCall);
  size_t taken = std::min(text.size(), static_cast<size_t>(count));
  return std::string(text.substr(text.size() - taken));
}

std::string middle_text(std::string_view text, int position, int count) {
  if (position < 1) errors::raise_error(errors::kIllegalFunctionCall);
  auto start = static_cast<size_t>(position - 1);
  if (start >= text.size()) return {};
  if (count < 0) return std::string(text.substr(start));
  return std::string(text.substr(start, static_cast<size_t>(count)));
}

std::string blanks(int count) {
  if (count < 0) errors::raise_error(errors::kIllegalFunctionCall);
  return std::string(static_cast<size_t>(count), ' ');
}

std::string copies_of_first(int count, std::string_view text) {
  if (count < 0 || text.empty()) errors::raise_error(errors::kIllegalFunctionCall);
  return std::string(static_cast<size_t>(count), text[0]);
}

int find_text(std::string_view text, std::string_view needle, int start) {
  if (start < 1) errors::raise_error(errors::kIllegalFunctionCall);
  auto from = static_cast<size_t>(start - 1);
  if (from >= text.size()) return 0;
  size_t found = text.find(needle, from);
  return found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
}

void replace_middle(std::string& text, int position, std::string_view replacement) {
  if (position < 1 || static_cast<size_t>(position) > text.size()) {
    errors::raise_error(errors::kIllegalFunctionCall);
  }
  auto start = static_cast<size_t>(position - 1);
  size_t count = std::min(replacement.size(), text.size() - start);
  text.replace(start, count, replacement.substr(0, count));
}

}  // namespace files
