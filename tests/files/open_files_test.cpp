// SPDX-License-Identifier: MIT
#include "files/open_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/support/drive_fixture.h"

namespace {

using testing_support::DriveFixture;
using testing_support::error_of;

// Checks how files are opened, numbered and closed, through one table of open files over the
// fixture's drive folders. An entry of open.table is empty while its file number is free, so tests
// look at the error number, at the entry and often at the folder to see that a failed open left
// nothing behind. drives is declared before open because open is made from it; it is therefore
// also destroyed after it. Calls outside error_of are expected to succeed, as a failure thrown
// there ends the test.
class OpenFilesTest : public ::testing::Test {
 protected:
  DriveFixture drives;
  files::OpenFiles open = drives.open_files(files::real_file_system());
};

TEST_F(OpenFilesTest, FileNumbersOutsideOneTo127AreBadFileNumbers) {
  drives.write_file('A', "IN.TXT", "x");
  // 0 and 128 are the nearest numbers outside the range; the two opens after the loop use its
  // ends, 1 and 127.
  for (int number : {0, -1, 128, 1000}) {
    EXPECT_EQ(error_of([&] { files::open_input(open, number, "IN.TXT"); }), 52) << number;
    EXPECT_EQ(error_of([&] { files::open_output(open, number, "OUT.TXT"); }), 52) << number;
    EXPECT_EQ(error_of([&] { files::open_record(open, number, "R.DTA", 10); }), 52) << number;
  }
  files::open_input(open, 127, "IN.TXT");
  files::open_input(open, 1, "IN.TXT");  // input files may share a file
  // The table is indexed by the file number itself, so it needs an entry 127.
  EXPECT_TRUE(open.table[127] && open.table[1]);
}

TEST_F(OpenFilesTest, ANumberInUseIsFileAlreadyOpen) {
  drives.write_file('A', "IN.TXT", "x");
  files::open_record(open, 2, "R.DTA", 10);
  EXPECT_EQ(error_of([&] { files::open_input(open, 2, "IN.TXT"); }), 55);
  EXPECT_EQ(error_of([&] { files::open_output(open, 2, "OUT.TXT"); }), 55);
  EXPECT_EQ(error_of([&] { files::open_record(open, 2, "S.DTA", 10); }), 55);
  EXPECT_EQ(open.table[2]->mode, files::FileMode::kRecord);
  // The number is refused before the file is touched; otherwise the failed output would have left
  // an empty OUT.TXT.
  EXPECT_FALSE(drives.file_exists('A', "OUT.TXT"));
}

TEST_F(OpenFilesTest, OutputToAFileOpenUnderAnotherNumberIsFileAlreadyOpen) {
  files::open_output(open, 1, "A:OUT.TXT");
  // The names differ only in case and mean the same file. The second open must notice this,
  // because opening for output empties the file.
  EXPECT_EQ(error_of([&] { files::open_output(open, 2, "a:out.txt"); }), 55);
  files::open_record(open, 3, "B:DATA.DTA", 10);
  EXPECT_EQ(error_of([&] { files::open_output(open, 4, "B:DATA.DTA"); }), 55);
  EXPECT_FALSE(open.table[2] || open.table[4]);
}

TEST_F(OpenFilesTest, InputOfAMissingFileIsFileNotFound) {
  EXPECT_EQ(error_of([&] { files::open_input(open, 1, "B:NONE.HDR"); }), 53);
  EXPECT_FALSE(open.table[1]);
  EXPECT_TRUE(drives.list('B').empty());  // nothing was created
}

TEST_F(OpenFilesTest, OutputReplacesAnExistingFile) {
  drives.write_file('B', "OLD.TXT", std::string(1000, 'x'));
  files::open_output(open, 1, "b:old.txt");
  files::close_file(open, 1);
  const std::string bytes = drives.read_file('B', "OLD.TXT");
  // An output file without any text is one unit of 128 bytes that starts with the end mark, 26.
  // The size also shows that nothing of the old 1000 bytes is left.
  ASSERT_EQ(bytes.size(), 128u);
  EXPECT_EQ(bytes[0], 26);
  // The lower-case name found the existing file. Had a new one been created, the folder would list
  // two names.
  EXPECT_EQ(drives.list('B'), std::vector<std::string>{"OLD.TXT"});
}

TEST_F(OpenFilesTest, RecordFilesAreCreatedEmptyOrOpenedAsTheyAre) {
  files::open_record(open, 1, "B:NEW.DTA", 10);
  EXPECT_EQ(files::file_length(open, 1), 0u);
  EXPECT_EQ(open.table[1]->record.buffer, std::string(10, '\0'));
  EXPECT_EQ(open.table[1]->record.buffer_position, 0);
  drives.write_file('B', "OLD.DTA", "0123456789");
  // The existing file has 10 bytes, fewer than one record of 128. Opening it neither pads nor cuts
  // it, as the length below shows.
  files::open_record(open, 2, "B:OLD.DTA", 0);
  EXPECT_EQ(open.table[2]->record.record_length, 128);  // 0 means 128
  EXPECT_EQ(open.table[2]->record.buffer, std::string(128, '\0'));
  EXPECT_EQ(files::file_length(open, 2), 10u);
  EXPECT_EQ(error_of([&] { files::open_record(open, 3, "B:X.DTA", -1); }), 5);
  EXPECT_FALSE(open.table[3]);
}

TEST_F(OpenFilesTest, ANameTakenByAFolderCannotBeCreated) {
  std::filesystem::create_directory(drives.path('A', "BUSY.DTA"));
  // The same folder gives 67 when the open could create a file and 53 when it only reads. The
  // lower-case "busy.dta" must also meet the folder and not create a file beside it.
  EXPECT_EQ(error_of([&] { files::open_output(open, 1, "BUSY.DTA"); }), 67);
  EXPECT_EQ(error_of([&] { files::open_record(open, 1, "busy.dta", 10); }), 67);
  EXPECT_EQ(error_of([&] { files::open_input(open, 1, "BUSY.DTA"); }), 53);
  EXPECT_FALSE(open.table[1]);
}

TEST_F(OpenFilesTest, AFifoOfThatNameNeitherHangsNorOpens) {
  // A plain open of a FIFO waits for its other end, which nobody opens here, so the test would
  // hang instead of failing.
  ASSERT_EQ(::mkfifo(drives.path('A', "PIPE.TXT").c_str(), 0600), 0);
  EXPECT_EQ(error_of([&] { files::open_input(open, 1, "PIPE.TXT"); }), 53);
  EXPECT_EQ(error_of([&] { files::open_output(open, 1, "pipe.txt"); }), 67);
  EXPECT_EQ(error_of([&] { files::open_record(open, 1, "PIPE.TXT", 10); }), 67);
  EXPECT_FALSE(open.table[1]);
}

TEST_F(OpenFilesTest, AMissingDriveFolderIsDiskNotReadyForEveryOpen) {
  drives.remove_drive('B');
  EXPECT_EQ(error_of([&] { files::open_input(open, 1, "B:MAIL.HDR"); }), 71);
  EXPECT_EQ(error_of([&] { files::open_output(open, 1, "B:MAIL.HDR"); }), 71);
  EXPECT_EQ(error_of([&] { files::open_record(open, 1, "B:MAIL.DTA", 10); }), 71);
  EXPECT_FALSE(open.table[1]);
  // This call would fail with 55 if one of the failed opens had kept number 1.
  files::open_record(open, 1, "A:MAIL.DTA", 10);  // the number stayed free
}

TEST_F(OpenFilesTest, OperationsOnANumberThatIsNotOpen) {
  EXPECT_EQ(error_of([&] { files::end_of_file(open, 1); }), 52);
  EXPECT_EQ(error_of([&] { files::file_length(open, 1); }), 52);
  EXPECT_EQ(error_of([&] { files::write_items(open, 1, {console::text_item("X")}); }), 52);
  EXPECT_EQ(error_of([&] { files::read_line(open, 1); }), 52);
  EXPECT_EQ(error_of([&] { files::read_item_text(open, 1); }), 52);
  EXPECT_EQ(error_of([&] { files::read_item_number(open, 1); }), 52);
  EXPECT_EQ(error_of([&] { files::read_characters(open, 1, 1); }), 52);
  EXPECT_EQ(error_of([&] { files::bind_fields(open, 1, {1}); }), 52);
  EXPECT_EQ(error_of([&] { files::sync_file(open, 1); }), 52);
  // Reading and writing records report 54 for a number that is not open, where the other
  // operations report 52.
  EXPECT_EQ(error_of([&] { files::read_record(open, 1, 1); }), 54);
  EXPECT_EQ(error_of([&] { files::write_record(open, 1, 1); }), 54);
  // 200 lies beyond the last file number, so it has to be checked before it is used as an index
  // into the table.
  EXPECT_EQ(error_of([&] { files::read_record(open, 200, 1); }), 54);
  // Closing what is not open is ignored.
  files::close_file(open, 1);
  files::close_file(open, 0);
  files::close_file(open, 500);
}

TEST_F(OpenFilesTest, CloseAllFreesEveryNumberAndFinishesOutputFiles) {
  files::open_output(open, 1, "A:ONE.TXT");
  files::write_items(open, 1, {console::text_item("ONE", console::Separator::kLineEnd)});
  files::open_record(open, 2, "A:TWO.DTA", 10);
  drives.write_file('A', "IN.TXT", "x");
  files::open_input(open, 3, "A:IN.TXT");
  // The text file is completed only by closing: the end mark 26 that is checked below follows the
  // written line.
  files::close_all(open);
  for (int number = 1; number <= files::kMaxFileNumber; ++number) {
    EXPECT_FALSE(open.table[number]) << number;
  }
  EXPECT_EQ(drives.read_file('A', "ONE.TXT").substr(0, 6), "ONE\r\n\x1a");
  // This needs both a free number 1 and no other entry that still holds ONE.TXT; either would give
  // 55.
  files::open_output(open, 1, "A:ONE.TXT");  // numbers and files are free again
  files::close_all(open);
}

}  // namespace
