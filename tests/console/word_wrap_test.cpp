// SPDX-License-Identifier: MIT
#include "console/word_wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console {
namespace {

// Compares whole result vectors, so the number of lines, their order and the blank dropped at each
// break all count. The notice has 38 characters: at width 37 only "25" moves down, and width 0
// gives no lines at all.
TEST(WrapWords, BreaksBetweenWords) {
  struct Case {
    int width;
    std::vector<std::string> expected;
  };
  const std::string notice = "Please enlarge the terminal to 80 x 25";
  const Case cases[] = {
      {80, {notice}},
      {38, {notice}},  // exactly its length
      {37, {"Please enlarge the terminal to 80 x", "25"}},
      {20, {"Please enlarge the", "terminal to 80 x 25"}},
      {18, {"Please enlarge the", "terminal to 80 x", "25"}},
      {8, {"Please", "enlarge", "the", "terminal", "to 80 x", "25"}},
      // A word longer than the line is cut where the line ends.
      {5, {"Pleas", "e", "enlar", "ge", "the", "termi", "nal", "to 80", "x 25"}},
      {0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(wrap_words(notice, c.width), c.expected) << c.width;
}

TEST(WrapWords, RunsOfBlanksSeparateLikeOne) {
  EXPECT_EQ(wrap_words("  one   two  ", 80), std::vector<std::string>{"one two"});
  // Blanks alone hold no word, so the result has no lines rather than one empty line.
  EXPECT_EQ(wrap_words("   ", 80), std::vector<std::string>{});
}

}  // namespace
}  // namespace console
