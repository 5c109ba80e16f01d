#include "files/numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "console/failure.h"
#include "console/number_text.h"
#include "files/errors.h"

namespace files {

namespace {

// The largest number a text may read as, about 1.7E+38: the float nearest 1.701412E+38 (just
// above 2^127), so that every number printed up to there reads back. Texts reading as more
// overflow.
constexpr float kLargestNumber = 1.701412e38f;

// The text without blanks, tabs and line feeds, its letters in upper case.
std::string number_characters(std::string_view text) {
  std::string kept;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    kept += c;
  }
  return kept;
}

int digit_value(char c, int base) {
  int value = 99;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

// The value rounded to a float, or error 6 when that lies beyond the largest number.
float checked_number(double value) {
  if (std::fabs(value) >= 0x1p128) console::raise_error(error::kOverflow);
  auto rounded = static_cast<float>(value);
  if (std::fabs(rounded) > kLargestNumber) console::raise_error(error::kOverflow);
  return rounded;
}

// &H hexadecimal or &O / & octal digits after the prefix, as an unsigned whole number.
float radix_number(std::string_view digits, int base) {
  double value = 0;
  for (char c : digits) {
    int digit = digit_value(c, base);
    if (digit < 0) break;
    value = value * base + digit;
    if (value >= 0x1p128) console::raise_error(error::kOverflow);
  }
  return checked_number(value);
}

// Copies the decimal number at the start of `text` into a form strtof reads: sign, digits,
// at most one point, and an E exponent; stops at the first character that does not fit.
// Returns false when the mantissa has no digit.
bool decimal_form(std::string_view text, std::string* form) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) *form += text[i++];
  bool digits = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    *form += c;
  }
  if (!digits) return false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'D')) {
    std::string exponent = "E";
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    size_t first_digit = j;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') exponent += text[j++];
    if (j > first_digit) *form += exponent;  // an E without digits adds nothing
  }
  return true;
}

}  // namespace

std::string number_to_text(float value) {
  return console::number_text(value);
}

float text_to_number(std::string_view text) {
  std::string kept = number_characters(text);
  std::string_view rest = kept;
  if (rest.size() >= 2 && rest[0] == '&') {
    if (rest[1] == 'H') return radix_number(rest.substr(2), 16);
    if (rest[1] == 'O') return radix_number(rest.substr(2), 8);
    if (rest[1] >= '0' && rest[1] <= '9') return radix_number(rest.substr(1), 8);
  }
  std::string form;
  if (!decimal_form(rest, &form)) return 0;
  // strtof rounds the decimal text correctly to the nearest float; its ERANGE on overflow is
  // covered by the range check, and a value too small to hold comes back as 0 or a subnormal.
  float value = std::strtof(form.c_str(), nullptr);
  if (std::isinf(value) || std::fabs(value) > kLargestNumber)
    console::raise_error(error::kOverflow);
  return value == 0 ? 0.0f : value;
}

int round_to_whole(float value) {
  double rounded = std::round(static_cast<double>(value));  // halves away from zero
  if (!(rounded >= -32768 && rounded <= 32767)) console::raise_error(error::kOverflow);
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
  if (count < 0) console::raise_error(error::kIllegalFunctionCall);
  return std::string(text.substr(0, static_cast<size_t>(count)));
}

std::string right_text(std::string_view text, int count) {
  if (count < 0) console::raise_error(error::kIllegalFunctionCall);
  size_t taken = std::min(text.size(), static_cast<size_t>(count));
  return std::string(text.substr(text.size() - taken));
}

std::string middle_text(std::string_view text, int position, int count) {
  if (position < 1) console::raise_error(error::kIllegalFunctionCall);
  auto start = static_cast<size_t>(position - 1);
  if (start >= text.size()) return {};
  if (count < 0) return std::string(text.substr(start));
  return std::string(text.substr(start, static_cast<size_t>(count)));
}

std::string blanks(int count) {
  if (count < 0) console::raise_error(error::kIllegalFunctionCall);
  return std::string(static_cast<size_t>(count), ' ');
}

std::string copies_of_first(int count, std::string_view text) {
  if (count < 0 || text.empty()) console::raise_error(error::kIllegalFunctionCall);
  return std::string(static_cast<size_t>(count), text[0]);
}

int find_text(std::string_view text, std::string_view needle, int start) {
  if (start < 1) console::raise_error(error::kIllegalFunctionCall);
  auto from = static_cast<size_t>(start - 1);
  if (from >= text.size()) return 0;
  size_t found = text.find(needle, from);
  return found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
}

void replace_middle(std::string& text, int position, std::string_view replacement) {
  if (position < 1 || static_cast<size_t>(position) > text.size()) {
    console::raise_error(error::kIllegalFunctionCall);
  }
  auto start = static_cast<size_t>(position - 1);
  size_t count = std::min(replacement.size(), text.size() - start);
  text.replace(start, count, replacement.substr(0, count));
}

}  // namespace files
