// SPDX-License-Identifier: MIT
// Words shown in messages: control bytes and DEL become \xNN, nothing else changes.

#include "errors/printable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Printable, ShowsControlBytesAndDelAsHexAndKeepsEveryOtherByte) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"", ""},
      {"MAIL", "MAIL"},
      {"\x1b[2J", "\\x1B[2J"},  // a terminal sequence is shown, never sent
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x1f \x7f", "\\x1F \\x7F"},  // the last control byte, the blank after it, DEL
      {"\t\r\n", "\\x09\\x0D\\x0A"},
      {"~", "~"},                                // 126, the last printable ASCII byte
      {"K\xc3\xb6ln \xff", "K\xc3\xb6ln \xff"},  // UTF-8 and bytes above 127 stay as they are
  };
  for (const auto& each : cases) {
    EXPECT_EQ(errors::printable(each.text), each.shown) << each.shown;
  }
}

}  // namespace
