// SPDX-License-Identifier: MIT
#pragma once
// Breaking a text into lines between words, for messages the real terminal shows outside the
// 80 x 25 screen (the notice on a terminal that is too small).

#include <string>
#include <string_view>
#include <vector>

namespace console {

// The words of `text` (separated by blanks) on lines of at most `width` characters, one blank
// between words; a word longer than a line is cut where the line ends. No lines for a width
// below 1.
std::vector<std::string> wrap_words(std::string_view text, int width);

}  // namespace console
