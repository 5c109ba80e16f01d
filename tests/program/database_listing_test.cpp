// SPDX-License-Identifier: MIT
// The listing of drive B's databases every program shows: header files listed, their endings
// erased from the screen down to the first blank row or the last row.

#include "program/database_listing.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "errors/failure.h"
#include "tests/support/drive_fixture.h"
#include "tests/support/numbered.h"
#include "tests/support/scripted_terminal.h"

namespace testing_support {
namespace {

constexpr program::ListingSteps kSteps{.list = 1, .read_back = 2, .erase = 3};

class DatabaseListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console::start_console(rt_.console, terminal_);
    rt_.files = drives_.open_files(files::real_file_system());
  }
  void write_headers(int count) {
    for (int i = 1; i <= count; ++i) drives_.write_file('B', numbered("D", 1000 + i) + ".HDR", "");
  }

  DriveFixture drives_;
  ScriptedTerminal terminal_;
  program::Runtime rt_;
};

TEST_F(DatabaseListingTest, EndingsGoFromTheFirstRowGivenToTheFirstBlankRow) {
  write_headers(7);
  drives_.write_file('B', "NOTES.TXT", "");  // no header file: not listed
  console::print_line(rt_.console, "ABOVE.HDR");
  program::list_databases(rt_, 2, kSteps);
  EXPECT_EQ(trimmed_row(rt_.console.screen, 1), "ABOVE.HDR");  // above the first row given
  EXPECT_EQ(trimmed_row(rt_.console.screen, 2),
            "D1001        D1002        D1003        D1004        D1005        D1006");
  EXPECT_EQ(trimmed_row(rt_.console.screen, 3), "D1007");
}

TEST_F(DatabaseListingTest, AListingThatFillsTheScreenEndsAtTheLastRow) {
  write_headers(6 * 26);  // more rows of names than the screen holds: it scrolls
  int failures = 0;
  program::arm_handler(rt_, [&] {
    ++failures;
    return program::Verdict::kNotHandled;
  });
  program::list_databases(rt_, 1, kSteps);
  EXPECT_EQ(failures, 0);
  for (int row = 1; row <= console::kRows; ++row) {
    EXPECT_EQ(trimmed_row(rt_.console.screen, row).find(".HDR"), std::string::npos) << row;
  }
}

TEST_F(DatabaseListingTest, NoHeaderFileIsFileNotFoundInTheListingStep) {
  int step = 0;
  int error = 0;
  program::arm_handler(rt_, [&]() -> program::Verdict {
    step = program::step_number(rt_);
    error = program::error_number(rt_);
    program::resume_at(rt_, 1);
  });
  EXPECT_THROW(program::list_databases(rt_, 1, kSteps), program::ResumeAt);
  EXPECT_EQ(step, kSteps.list);
  EXPECT_EQ(error, errors::kFileNotFound);
}

}  // namespace
}  // namespace testing_support
