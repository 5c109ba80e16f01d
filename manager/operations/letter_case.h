// SPDX-License-Identifier: MIT
#pragma once
// Letter case in the PC character set: the ASCII letters and the PC letters that have both a
// small and a capital form (Ç ç, Ü ü, É é, Ä ä, Å å, Æ æ, Ö ö, Ñ ñ). Every comparison "without
// regard to case" of the manager goes through here: field names, searches, export's patterns.

#include <string>
#include <string_view>

namespace manager {

// The capital form of a PC-character-set byte that has one; any other byte unchanged.
char capital_letter(char c);

// `text` with every letter in its capital form.
std::string in_capitals(std::string_view text);

// Whether the two texts are equal when every letter is taken in its capital form.
bool equal_ignoring_letter_case(std::string_view a, std::string_view b);

}  // namespace manager
