// SPDX-License-Identifier: MIT
#include "console/number_text.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace console {

namespace {

constexpr int kSignificantDigits = 7;

// The decimal digits of a whole number held most significant first, multiplied in place.
void multiply_digits(std::string& digits, int factor) {
  int carry = 0;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    int product = (*it - '0') * factor + carry;
    *it = static_cast<char>('0' + product % 10);
    carry = product / 10;
  }
  while (carry > 0) {
    digits.insert(digits.begin(), static_cast<char>('0' + carry % 10));
    carry /= 10;
  }
}

// The exact decimal value of a finite, nonzero magnitude: digits (no leading zeros) times
// 10 to the power *exponent. A float is m * 2^k with a whole m, and m * 2^k with k < 0 equals
// m * 5^-k * 10^k, so only whole-number multiplications are needed.
std::string exact_digits(float magnitude, int* exponent) {
  // The mantissa as a whole number and its power of two, from the float's own bits: 24 bits with
  // the leading one for a normal value, the 23 stored ones at the least exponent for a subnormal.
  const auto bits = std::bit_cast<uint32_t>(magnitude);
  const auto biased_exponent = static_cast<int>((bits >> 23) & 0xff);
  long mantissa = static_cast<long>(bits & 0x7fffff);
  int binary_exponent = -149;
  if (biased_exponent > 0) {
    mantissa |= 0x800000;
    binary_exponent = biased_exponent - 150;
  }
  std::string digits = std::to_string(mantissa);
  *exponent = 0;
  for (; binary_exponent > 0; --binary_exponent) multiply_digits(digits, 2);
  for (; binary_exponent < 0; ++binary_exponent) {
    multiply_digits(digits, 5);
    --*exponent;
  }
  return digits;
}

// Rounds to at most 7 digits, halves up, and drops trailing zeros, adjusting the exponent.
void round_to_significant(std::string& digits, int* exponent) {
  if (static_cast<int>(digits.size()) > kSignificantDigits) {
    bool round_up = digits[kSignificantDigits] >= '5';
    *exponent += static_cast<int>(digits.size()) - kSignificantDigits;
    digits.resize(kSignificantDigits);
    if (round_up) {
      int i = kSignificantDigits - 1;
      while (i >= 0 && digits[i] == '9') digits[i--] = '0';
      if (i >= 0) {
        ++digits[i];
      } else {
        digits.insert(digits.begin(), '1');  // 9999999 + 1: one digit more, then cut again
        digits.pop_back();
        ++*exponent;
      }
    }
  }
  while (digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
    ++*exponent;
  }
}

std::string fixed_form(const std::string& digits, int exponent) {
  int n = static_cast<int>(digits.size());
  if (n + exponent > 0) {
    if (exponent >= 0) return digits + std::string(exponent, '0');
    return digits.substr(0, n + exponent) + "." + digits.substr(n + exponent);
  }
  std::string text(1, '.');
  text.append(static_cast<size_t>(-(n + exponent)), '0');
  text += digits;
  return text;
}

std::string exponent_form(const std::string& digits, int exponent) {
  int n = static_cast<int>(digits.size());
  int shown = exponent + n - 1;
  std::string text(1, digits[0]);
  if (n > 1) text.append(1, '.').append(digits, 1);
  text += shown < 0 ? "E-" : "E+";
  int magnitude = std::abs(shown);
  if (magnitude < 10) text += '0';
  return text + std::to_string(magnitude);
}

}  // namespace

std::string number_text(float value) {
  std::string sign = value < 0 ? "-" : " ";
  // Not reachable from the number services (they refuse overflow); shown rather than crashed on.
  if (std::isnan(value)) return " NAN";
  if (std::isinf(value)) return sign + "INF";
  if (value == 0) return " 0";  // negative zero too
  int exponent = 0;
  std::string digits = exact_digits(std::fabs(value), &exponent);
  round_to_significant(digits, &exponent);
  int n = static_cast<int>(digits.size());
  const bool fixed = exponent >= -7 && n + exponent <= 7;
  sign += fixed ? fixed_form(digits, exponent) : exponent_form(digits, exponent);
  return sign;
}

}  // namespace console
