// SPDX-License-Identifier: MIT
#include "files/list_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/drive_fixture.h"
#include "tests/support/scripted_terminal.h"

namespace {

using testing_support::DriveFixture;
using testing_support::error_of;
using testing_support::row_of;
using testing_support::trimmed_row;

// Checks the file listing by creating files on the fixture's drives, printing the names that match
// a pattern to a console and reading the screen and cursor back. The constructor starts the
// console on the scripted terminal, so each test can print straight away. Failures come back as
// error numbers through error_of, and the screen then shows whether anything was printed first.
class ListFilesTest : public ::testing::Test {
 protected:
  ListFilesTest() { console::start_console(console, terminal); }

  void list(std::string_view pattern) {
    files::list_files(console, drives.drives, files::real_file_system(), pattern);
  }
  std::string row(int number) const { return trimmed_row(console.screen, number); }

  DriveFixture drives;
  testing_support::ScriptedTerminal terminal;
  console::Console console;
};

TEST_F(ListFilesTest, SevenNamesFillOneRowOfSixAndStartTheNext) {
  for (const char* name : {"F4.HDR", "F1.HDR", "F7.HDR", "F2.HDR", "F6.HDR", "F3.HDR", "F5.HDR"}) {
    drives.write_file('B', name, "x");
  }
  list("B:*.HDR");
  // Each name takes 13 columns: eight for the name, the point, three for the extension and a
  // blank. Six names make 78, and two unused columns complete the row of 80.
  EXPECT_EQ(row_of(console.screen, 1),
            "F1      .HDR F2      .HDR F3      .HDR F4      .HDR F5      .HDR F6      .HDR   ");
  EXPECT_EQ(row(2), "F7      .HDR");
  for (int column : {1, 14, 27, 40, 53, 66}) {
    EXPECT_EQ(console.screen.at(1, column).code, 'F') << column;
  }
  EXPECT_EQ(console::cursor_row(console), 3);
  EXPECT_EQ(console::cursor_column(console), 1);
}

TEST_F(ListFilesTest, ARowOfSixEndsWithOneLineEndOnly) {
  for (const char* name : {"A1.HDR", "A2.HDR", "A3.HDR", "A4.HDR", "A5.HDR", "A6.HDR"}) {
    drives.write_file('B', name, "x");
  }
  console::move_cursor(console, 5, 1);
  list("B:*.HDR");
  EXPECT_EQ(row(4), "");
  EXPECT_EQ(row(5).substr(0, 12), "A1      .HDR");
  // The listing began in row 5. A second line end after the full row would leave the cursor in row
  // 7.
  EXPECT_EQ(console::cursor_row(console), 6);
  EXPECT_EQ(console::cursor_column(console), 1);
}

TEST_F(ListFilesTest, OnlyFilesWithDosNamesThatMatchInNameOrder) {
  // Left out are a nine-letter name, two points, no name before the point, a blank and a
  // four-letter extension. Case does not count in the order: by character code "mail" would come
  // after "Zeta".
  for (const char* name : {"STOCK.HDR", "mail.hdr", "MAIL.DTA", "LONGNAME9.HDR", "A.B.HDR", ".HDR",
                           "MY FILE.HDR", "ADDR.HDRX", "Zeta.Hdr", "ABCDEFGH.HDR"}) {
    drives.write_file('B', name, "x");
  }
  std::filesystem::create_directory(drives.path('B', "FOLDER.HDR"));
  list("b:*.hdr");
  EXPECT_EQ(row(1), "ABCDEFGH.HDR mail    .hdr STOCK   .HDR Zeta    .Hdr");
  EXPECT_EQ(row(2), "");
  EXPECT_EQ(console::cursor_row(console), 2);
}

TEST_F(ListFilesTest, ANameWithoutExtensionShowsABlankForThePoint) {
  drives.write_file('A', "README", "x");
  drives.write_file('A', "X.Y", "x");
  list("A:*.*");
  EXPECT_EQ(row(1), "README       X       .Y");
}

TEST_F(ListFilesTest, NoMatchIsFileNotFoundBeforeAnythingIsPrinted) {
  drives.write_file('B', "MAIL.DTA", "x");
  console::move_cursor(console, 3, 7);
  const console::Screen before = console.screen;
  // The search has to finish before the first output, or the cells and cursor compared below would
  // differ.
  EXPECT_EQ(error_of([&] { list("B:*.HDR"); }), 53);
  EXPECT_EQ(console.screen.cells, before.cells);
  EXPECT_EQ(console::cursor_row(console), 3);
  EXPECT_EQ(console::cursor_column(console), 7);
}

TEST_F(ListFilesTest, AMissingDriveIsDiskNotReadyAndABadPatternIsRefused) {
  drives.remove_drive('B');
  EXPECT_EQ(error_of([&] { list("B:*.HDR"); }), 71);
  EXPECT_EQ(error_of([&] { list("C:*.HDR"); }), 52);
  EXPECT_EQ(error_of([&] { list("A:../*.HDR"); }), 52);
  EXPECT_EQ(row(1), "");
}

}  // namespace
