// SPDX-License-Identifier: MIT
#pragma once
// Numbers and texts: conversions, rounding, text order and the text helpers.

#include <cstdint>
#include <string>
#include <string_view>

namespace files {

// number_text of console/number_text.h: " 5", "-7", " .5", " 1.234568E+07".
std::string number_to_text(float value);
// Blanks, tabs and line feeds ignored; sign, digits, one point, E or D exponent; &H hex, &O or &
// and a digit octal; anything else ends the number; no digits give 0; beyond about 1.7E+38 is
// kOverflow.
float text_to_number(std::string_view text);

// Text to number taken one character at a time (a number item of a file, however long): it holds
// the digits that decide the value and counts of the others, never the text itself.
struct NumberScan {
  enum class Part {
    kStart,
    kAmpersand,
    kRadix,
    kMantissa,
    kExponentStart,
    kExponentSign,
    kExponentDigits,
    kDone
  };
  Part part = Part::kStart;
  bool negative = false;
  bool any_digit = false;    // the mantissa has a digit (zeros count)
  bool point = false;        // the mantissa's point has been met
  std::string digits;        // significant digits of the mantissa, the first ones only
  bool more_digits = false;  // a digit other than 0 beyond those kept
  int64_t scale = 0;         // the mantissa is digits x 10^scale
  bool exponent_negative = false;
  int64_t exponent = 0;  // the E or D power of ten (held at a bound far beyond overflow)
  int radix = 0;         // 16 or 8 after &H, &O or &digit
  double radix_value = 0;
  bool overflow = false;  // the &H or &O number passed the largest value
};
// Takes the next character of the text.
void scan_number_character(NumberScan& scan, char c);
// The number of the characters taken, as text_to_number gives it (6 on overflow).
float scanned_number(const NumberScan& scan);
// Nearest whole number, halves away from zero; kOverflow outside -32768..32767.
int round_to_whole(float value);
// Largest whole number not above the value (2.7 -> 2, -2.5 -> -3).
float whole_part(float value);

// Text order: -1, 0 or 1 comparing unsigned codes; a proper beginning is the lower.
int text_order(std::string_view a, std::string_view b);

// Text helpers (positions count from 1). kIllegalFunctionCall for a negative count, a position
// below 1, and copies of the first character of an empty text.
std::string left_text(std::string_view text, int count);
std::string right_text(std::string_view text, int count);
// From `position`, at most `count` characters (count < 0: to the end).
std::string middle_text(std::string_view text, int position, int count = -1);
std::string blanks(int count);
std::string copies_of_first(int count, std::string_view text);
// First position of `needle` in `text` at or after `start`, or 0.
int find_text(std::string_view text, std::string_view needle, int start = 1);
// Replaces characters of `text` from `position` by those of `replacement`; the length never changes
// (kIllegalFunctionCall when position is below 1 or beyond the length).
void replace_middle(std::string& text, int position, std::string_view replacement);

}  // namespace files
