// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/open_files.h"
#include "tests/support/drive_fixture.h"

namespace {

using console::blanks_item;
using console::number_item;
using console::Separator;
using console::text_item;
using testing_support::DriveFixture;
using testing_support::error_of;

// Checks sequential text files in both directions. Output tests write items to drive A and compare
// the bytes on disk, which come in whole 128-byte units and get a byte 26 at the close. Input
// tests put chosen bytes into B:IN.TXT, open it as file 1 and take lines, items, numbers or
// characters from it; a read starts where the one before it stopped. Tests that use number 1 again
// close it first.
class TextFilesTest : public ::testing::Test {
 protected:
  // Opens `bytes` as input file 1.
  void open_with(std::string_view bytes) {
    drives.write_file('B', "IN.TXT", bytes);
    files::open_input(open, 1, "B:IN.TXT");
  }
  // Asks for the end before each line, because read_line at the end raises error 62 and gives no
  // empty line.
  std::vector<std::string> all_lines() {
    std::vector<std::string> lines;
    while (!files::end_of_file(open, 1)) lines.push_back(files::read_line(open, 1));
    return lines;
  }

  DriveFixture drives;
  files::OpenFiles open = drives.open_files(files::real_file_system());
};

TEST_F(TextFilesTest, ALineWrittenAndClosedIsItsBytesAByte26AndOneUnit) {
  files::open_output(open, 1, "A:OUT.TXT");
  files::write_items(open, 1, {text_item("AB", Separator::kLineEnd)});
  files::close_file(open, 1);
  const std::string bytes = drives.read_file('A', "OUT.TXT");
  ASSERT_EQ(bytes.size(), 128u);
  EXPECT_EQ(bytes.substr(0, 5), std::string("AB\r\n\x1a"));
}

TEST_F(TextFilesTest, OutputIsOnDiskInWholeUnitsAfterEveryWrite) {
  files::open_output(open, 1, "A:OUT.TXT");
  std::string written;
  for (int i = 0; i < 40; ++i) {
    const std::string line = "LINE " + std::to_string(i);
    files::write_items(open, 1, {text_item(line, Separator::kLineEnd)});
    written += line + "\r\n";
    const std::string bytes = drives.read_file('A', "OUT.TXT");
    ASSERT_EQ(bytes.size() % 128, 0u);
    ASSERT_EQ(bytes.size(), (written.size() + 127) / 128 * 128);
    ASSERT_EQ(bytes.substr(0, written.size()), written);
    EXPECT_EQ(files::file_length(open, 1), bytes.size());
  }
  files::close_file(open, 1);
  const std::string bytes = drives.read_file('A', "OUT.TXT");
  EXPECT_EQ(bytes.substr(0, written.size() + 1), written + "\x1a");
}

TEST_F(TextFilesTest, DataFillingItsLastUnitGetsOneMoreUnitForTheByte26) {
  files::open_output(open, 1, "A:OUT.TXT");
  // 126 letters and the two line-end bytes make exactly 128, so the close finds no room for the
  // byte 26 and adds a unit that starts with it.
  files::write_items(open, 1, {text_item(std::string(126, 'x'), Separator::kLineEnd)});
  EXPECT_EQ(drives.read_file('A', "OUT.TXT").size(), 128u);
  files::close_file(open, 1);
  const std::string bytes = drives.read_file('A', "OUT.TXT");
  ASSERT_EQ(bytes.size(), 256u);
  EXPECT_EQ(bytes[128], 26);
  // An output file closed without writing holds just the byte 26.
  files::open_output(open, 1, "A:EMPTY.TXT");
  files::close_file(open, 1);
  EXPECT_EQ(drives.read_file('A', "EMPTY.TXT")[0], 26);
}

TEST_F(TextFilesTest, ItemsBecomeTheirBytes) {
  files::open_output(open, 1, "A:OUT.TXT");
  files::write_items(open, 1, {number_item(5), number_item(-7, Separator::kLineEnd)});
  // The blank count is taken modulo 255, so 258 gives 3. No separator is written after B, so the C
  // of the next write lands on the same line; the -3 before it counts as no blanks.
  files::write_items(open, 1, {text_item("A"), blanks_item(258), text_item("B")});
  files::write_items(open, 1, {blanks_item(-3), text_item("C", Separator::kLineEnd)});
  files::write_items(open, 1, {text_item("N"), number_item(0.5F), text_item("Z")});
  files::write_items(open, 1, {});  // no items: a line end
  // ZONE is filled up to column 14, 4 letters and 10 blanks, before the bar.
  files::write_items(open, 1, {text_item("ZONE", Separator::kNextZone), text_item("|")});
  files::close_file(open, 1);
  const std::string expected =
      " 5 -7 \r\nA" + std::string(3, ' ') + "BC\r\nN .5 Z\r\nZONE" + std::string(10, ' ') + "|\x1a";
  EXPECT_EQ(drives.read_file('A', "OUT.TXT").substr(0, expected.size()), expected);
}

TEST_F(TextFilesTest, WritingToAnInputFileIsBadFileMode) {
  open_with("X");
  EXPECT_EQ(error_of([&] { files::write_items(open, 1, {text_item("Y")}); }), 54);
  EXPECT_EQ(drives.read_file('B', "IN.TXT"), "X");
}

TEST_F(TextFilesTest, TheTextEndsAtTheFirstByte26) {
  open_with("NAME\r\n\x1aMORE");
  EXPECT_FALSE(files::end_of_file(open, 1));
  EXPECT_EQ(files::read_line(open, 1), "NAME");
  EXPECT_TRUE(files::end_of_file(open, 1));
  EXPECT_EQ(error_of([&] { files::read_line(open, 1); }), 62);
  // The length counts the whole file, 6 + 1 + 4 = 11 bytes, though reading stops after the first
  // 6.
  EXPECT_EQ(files::file_length(open, 1), 11u);
}

TEST_F(TextFilesTest, ALongLineComesInPiecesOf255) {
  const std::string line(300, 'q');
  open_with(line + "\r\nNEXT");
  EXPECT_EQ(files::read_line(open, 1), line.substr(0, 255));
  EXPECT_EQ(files::read_line(open, 1), line.substr(255));
  EXPECT_EQ(files::read_line(open, 1), "NEXT");
  EXPECT_TRUE(files::end_of_file(open, 1));
}

TEST_F(TextFilesTest, LineEndsZerosAndTheEndOfTheFile) {
  // The case of 255 letters tests the border: a line end right behind a full piece goes with it
  // and makes no empty line.
  const struct {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\rB", {"A", "B"}},                  // 13 alone ends a line too
      {"A\nB\r\n", {"A\nB"}},                // 10 alone belongs to the line
      {"A\r\r\nB", {"A", "", "B"}},          // only one 10 after the 13 goes with it
      {std::string("X\0Y\r\n", 5), {"XY"}},  // zeros are skipped
      {std::string(255, 'w') + "\r\nZ", {std::string(255, 'w'), "Z"}},
      {"\r\n", {""}},
      {"LAST", {"LAST"}},
      {"", {}},
      {"\x1a", {}},
  };
  for (const auto& c : cases) {
    open_with(c.bytes);
    EXPECT_EQ(all_lines(), c.lines) << c.bytes;
    files::close_file(open, 1);
  }
}

TEST_F(TextFilesTest, ReadingAcrossManyUnits) {
  std::string bytes;
  std::vector<std::string> lines;
  for (int i = 0; i < 2000; ++i) {
    lines.push_back("LINE" + std::to_string(i));
    bytes += lines.back() + "\r\n";
  }
  // The text has 18890 bytes, so lines cross many 128-byte borders, and what follows the byte 26
  // must not show up as a line.
  open_with(bytes + "\x1a" + "GARBAGE\r\n");
  EXPECT_EQ(all_lines(), lines);
}

TEST_F(TextFilesTest, ReadItemText) {
  // Blanks around an unquoted item are dropped, while quotes keep the comma and line end inside.
  // The comma or line end behind an item is taken with it, so it does not become an empty item for
  // the next read.
  open_with("  plain text  ,\"quoted, with\r\nline\"  ,last\r\n\"AB\"CD,  x\r\n,");
  EXPECT_EQ(files::read_item_text(open, 1), "plain text");
  EXPECT_EQ(files::read_item_text(open, 1), "quoted, with\r\nline");
  EXPECT_EQ(files::read_item_text(open, 1), "last");
  EXPECT_EQ(files::read_item_text(open, 1), "AB");  // CD is left for the next read
  EXPECT_EQ(files::read_item_text(open, 1), "CD");
  EXPECT_EQ(files::read_item_text(open, 1), "x");
  EXPECT_EQ(files::read_item_text(open, 1), "");  // an empty item before the comma
  EXPECT_TRUE(files::end_of_file(open, 1));
  EXPECT_EQ(error_of([&] { files::read_item_text(open, 1); }), 62);
}

TEST_F(TextFilesTest, ReadItemTextAtTheEndOfTheData) {
  open_with("   ");
  EXPECT_EQ(error_of([&] { files::read_item_text(open, 1); }), 62);
  files::close_file(open, 1);
  open_with("\"open quote");
  EXPECT_EQ(files::read_item_text(open, 1), "open quote");
  EXPECT_TRUE(files::end_of_file(open, 1));
}

TEST_F(TextFilesTest, ReadItemNumber) {
  open_with(" 12 , -3.5\r\n7,ABC,1E2  \r\n 42");
  EXPECT_EQ(files::read_item_number(open, 1), 12.0F);
  EXPECT_EQ(files::read_item_number(open, 1), -3.5F);
  EXPECT_EQ(files::read_item_number(open, 1), 7.0F);
  // The whole of ABC is used up for this 0, so the next read starts at 1E2.
  EXPECT_EQ(files::read_item_number(open, 1), 0.0F);  // not a number
  EXPECT_EQ(files::read_item_number(open, 1), 100.0F);
  EXPECT_EQ(files::read_item_number(open, 1), 42.0F);
  EXPECT_EQ(error_of([&] { files::read_item_number(open, 1); }), 62);
}

TEST_F(TextFilesTest, ANumberEndsAtABlankAndWhatFollowsIsLeft) {
  // Unlike a text item, where "plain text" keeps its inner blank, a number stops at the blank and
  // 34 waits for the next read.
  open_with("12 34\r\n");
  EXPECT_EQ(files::read_item_number(open, 1), 12.0F);
  EXPECT_EQ(files::read_item_number(open, 1), 34.0F);
  EXPECT_TRUE(files::end_of_file(open, 1));
}

TEST_F(TextFilesTest, ReadCharactersTakesLineEndsAndGives26PastTheEnd) {
  open_with("AB\r\nC");
  EXPECT_EQ(files::read_characters(open, 1, 3), "AB\r");
  // Two bytes are left of the four asked for, so two bytes 26 fill the result; no error 62 comes
  // here, unlike line and item reads.
  EXPECT_EQ(files::read_characters(open, 1, 4), "\nC\x1a\x1a");
  EXPECT_TRUE(files::end_of_file(open, 1));
  EXPECT_EQ(files::read_characters(open, 1, 2), "\x1a\x1a");
  EXPECT_EQ(files::read_characters(open, 1, 0), "");
  EXPECT_EQ(error_of([&] { files::read_characters(open, 1, -1); }), 5);
}

TEST_F(TextFilesTest, ReadingFromAnOutputFile) {
  files::open_output(open, 2, "A:OUT.TXT");
  EXPECT_EQ(error_of([&] { files::read_line(open, 2); }), 62);
  EXPECT_EQ(error_of([&] { files::read_item_text(open, 2); }), 62);
  EXPECT_EQ(error_of([&] { files::read_item_number(open, 2); }), 62);
  EXPECT_EQ(error_of([&] { files::read_characters(open, 2, 1); }), 62);
  // The reads give 62 as if the data had run out, but asking for the end is itself refused with
  // 54.
  EXPECT_EQ(error_of([&] { files::end_of_file(open, 2); }), 54);
}

TEST_F(TextFilesTest, TextReadingOnARecordFile) {
  files::open_record(open, 3, "A:R.DTA", 10);
  // The file is new and empty, yet the answer is false and not an error.
  EXPECT_FALSE(files::end_of_file(open, 3));
  EXPECT_EQ(error_of([&] { files::read_line(open, 3); }), 54);
  EXPECT_EQ(error_of([&] { files::read_item_text(open, 3); }), 54);
}

}  // namespace
