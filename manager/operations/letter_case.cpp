// SPDX-License-Identifier: MIT
#include "manager/operations/letter_case.h"

#include <algorithm>
#include <array>

namespace manager {

namespace {

// The capital of every byte, worked out once.
constexpr std::array<unsigned char, 256> capitals() {
  std::array<unsigned char, 256> table{};
  // Every byte starts as its own capital, so digits, signs and letters outside the pairs below
  // come through unchanged.
  for (int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c);
  for (int c = 'a'; c <= 'z'; ++c) table[c] = static_cast<unsigned char>(c - 'a' + 'A');
  // The small PC letters whose capital the PC character set holds.
  constexpr unsigned char kPairs[][2] = {{135, 128}, {129, 154}, {130, 144}, {132, 142},
                                         {134, 143}, {145, 146}, {148, 153}, {164, 165}};
  // Small code first, capital second: 135 becomes 128, while 128 stays itself.
  for (const auto& pair : kPairs) table[pair[0]] = pair[1];
  return table;
}

constexpr std::array<unsigned char, 256> kCapitals = capitals();

}  // namespace

char capital_letter(char c) {
  // Where char is signed, byte 135 is -121 and would index before the table without this cast.
  return static_cast<char>(kCapitals[static_cast<unsigned char>(c)]);
}

std::string in_capitals(std::string_view text) {
  std::string capital(text);
  for (char& c : capital) c = capital_letter(c);
  return capital;
}

bool equal_ignoring_letter_case(std::string_view a, std::string_view b) {
  // Giving both ends makes lengths count too: "CITY" does not equal "CITYX".
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return capital_letter(x) == capital_letter(y); });
}

}  // namespace manager
