// SPDX-License-Identifier: MIT
#include "console/word_wrap.h"

namespace console {

// Fills lines greedily from left to right, so a run of blanks counts as one break and a text of
// blanks alone gives no lines.
std::vector<std::string> wrap_words(std::string_view text, int width) {
  std::vector<std::string> lines;
  if (width < 1) return lines;
  const size_t room = static_cast<size_t>(width);
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(at, end - at);
    at = end;
    if (!line.empty() && line.size() + 1 + word.size() <= room) {
      line += ' ';
      line += word;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    // With room 4, "abcdefghij" puts "abcd" and "efgh" on lines of their own; "ij" starts the next
    // line, which a short following word can still join.
    while (word.size() > room) {
      lines.emplace_back(word.substr(0, room));
      word.remove_prefix(room);
    }
    line = std::string(word);
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace console
