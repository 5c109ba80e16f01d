// SPDX-License-Identifier: MIT
#pragma once
// A started console on a scripted terminal, with helpers to fill and read the screen.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

#include "console/console.h"
#include "tests/support/scripted_terminal.h"

namespace console_tests {

// Names a parameterised test after its case's `name` field.
struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& test) const {
    return test.param.name;
  }
};

// A number written as part of a parameterised test's name, which takes letters, digits and "_"
// only: "-" is written "Minus", "+" "Plus" and "." "Point"; blanks are left out ("-3" gives
// "Minus3", " 1E+07 " gives "1EPlus07").
inline std::string number_name(std::string_view number) {
  std::string name;
  for (const char c : number) {
    if (c == '-') name += "Minus";
    if (c == '+') name += "Plus";
    if (c == '.') name += "Point";
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  }
  return name;
}
inline std::string number_name(int number) {
  return number_name(std::to_string(number));
}

class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() { console::start_console(con, terminal); }

  // Row r trimmed of trailing blanks.
  std::string row(int r) const { return testing_support::trimmed_row(con.screen, r); }

  // Writes "ROW<r>" at the start of every row 1-25, so scrolling can be followed.
  void mark_rows() {
    for (int r = 1; r <= console::kRows; ++r) {
      std::string mark = "ROW" + std::to_string(r);
      for (size_t i = 0; i < mark.size(); ++i) {
        con.screen.at(r, 1 + static_cast<int>(i)).code = static_cast<uint8_t>(mark[i]);
      }
    }
  }

  void expect_cursor(int r, int c) const {
    EXPECT_EQ(console::cursor_row(con), r) << testing_support::screen_dump(con.screen);
    EXPECT_EQ(console::cursor_column(con), c) << testing_support::screen_dump(con.screen);
  }

  testing_support::ScriptedTerminal terminal;
  console::Console con;
};

}  // namespace console_tests
