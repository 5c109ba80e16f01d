// SPDX-License-Identifier: MIT
// The writes of a writer are made in moments that readers wait out: the moment is taken before
// the first write to any of its record files and let go only once every file written in it is
// synced (or closed, as a full disk closes one), so that no reader comes in between.

#include "files/lock_parts.h"

#include <gtest/gtest.h>

#include <string>

#include "files/file_system.h"
#include "files/open_files.h"
#include "tests/support/drive_fixture.h"
#include "tests/support/faulty_file_system.h"

namespace {

using files::LockKind;
using files::LockOutcome;
using files::LockWait;
using testing_support::DriveFixture;

class WriteMomentsTest : public ::testing::Test {
 protected:
  WriteMomentsTest() {
    drives.write_file('A', "DB.DTA", std::string(20, 'd'));
    drives.write_file('A', "DB.INX", std::string(20, 'i'));
  }

  // Opens the writer: DB.DTA as file 3 holding the writer part, file 2 a second handle of it and
  // file 1 the index, its writes made in moments.
  void open_writer(files::OpenFiles& files) {
    files::open_record(files, 3, "A:DB.DTA", 10);
    ASSERT_EQ(files::take_writer_part(files, 3, LockKind::kExclusive, LockWait::kTry),
              LockOutcome::kLocked);
    files::open_record_on(files, 2, 3, 10);
    files::open_record(files, 1, "A:DB.INX", 10);
    files::write_in_moments(files, 3);
  }

  // Whether a reader would have to wait now: the reading part is held alone.
  bool readers_kept_out() {
    int handle = -1;
    EXPECT_EQ(fs.open(drives.folder('A'), "DB.DTA", files::OpenHow::kRead, &handle), 0);
    bool locked = false;
    EXPECT_EQ(fs.range_locked(handle, files::kReadingPart, LockKind::kShared, &locked, nullptr), 0);
    fs.close(handle);
    return locked;
  }

  void write(files::OpenFiles& files, int number, int record) {
    files::put_characters(files, number, std::string(10, 'w'));
    files::write_record(files, number, static_cast<float>(record));
  }

  DriveFixture drives;
  files::FileSystem& fs = files::real_file_system();
};

TEST_F(WriteMomentsTest, AMomentLastsFromTheFirstWriteToTheLastSync) {
  files::OpenFiles writer = drives.open_files(fs);
  open_writer(writer);
  EXPECT_FALSE(readers_kept_out());
  write(writer, 1, 1);
  EXPECT_TRUE(readers_kept_out());
  write(writer, 2, 1);
  files::sync_file(writer, 1);
  EXPECT_TRUE(readers_kept_out());  // the data file is written and not yet synced
  files::sync_file(writer, 2);
  EXPECT_FALSE(readers_kept_out());
  // A second save takes a moment of its own; closing the file written lets it go too.
  write(writer, 2, 2);
  EXPECT_TRUE(readers_kept_out());
  files::close_file(writer, 2);
  EXPECT_FALSE(readers_kept_out());
}

TEST_F(WriteMomentsTest, ASaveOfSeveralSyncsKeepsOneMomentToItsEnd) {
  files::OpenFiles writer = drives.open_files(fs);
  open_writer(writer);
  {
    files::OneMoment save(writer);
    write(writer, 2, 1);
    files::sync_file(writer, 2);
    EXPECT_TRUE(readers_kept_out());  // synced, but the save goes on
    write(writer, 1, 1);
    files::sync_file(writer, 1);
    EXPECT_TRUE(readers_kept_out());
  }
  EXPECT_FALSE(readers_kept_out());
  // Ended while a file written is not yet synced: the moment lasts to that sync.
  {
    files::OneMoment save(writer);
    write(writer, 1, 2);
  }
  EXPECT_TRUE(readers_kept_out());
  files::sync_file(writer, 1);
  EXPECT_FALSE(readers_kept_out());
}

TEST_F(WriteMomentsTest, AFullDiskThatClosesAFileEndsItsPartOfTheMoment) {
  files::FaultyFileSystem faulty(fs);
  files::OpenFiles writer = drives.open_files(faulty);
  open_writer(writer);
  write(writer, 1, 1);
  faulty.fail_growth(files::Fault::kDiskFull);
  EXPECT_EQ(testing_support::error_of([&] { write(writer, 2, 5); }), errors::kDiskFull);
  EXPECT_FALSE(writer.table[2]);
  EXPECT_TRUE(readers_kept_out());  // the index is written and not yet synced
  files::sync_file(writer, 1);
  EXPECT_FALSE(readers_kept_out());
}

TEST_F(WriteMomentsTest, AReaderGoesInBesideTheWriterPartAndAWholeFileLockRefusesIt) {
  files::OpenFiles writer = drives.open_files(fs);
  open_writer(writer);
  files::OpenFiles reader = drives.open_files(fs);
  files::open_input(reader, 4, "A:DB.DTA");
  // Beside the writer part alone a reader goes in at once.
  EXPECT_EQ(files::begin_reading(reader, 4, LockWait::kTry), LockOutcome::kLocked);
  files::end_reading(reader, 4);
  // A program that holds the whole file alone refuses a reader that does not wait.
  files::close_all(writer);
  int whole = -1;
  ASSERT_EQ(fs.open(drives.folder('A'), "DB.DTA", files::OpenHow::kReadWrite, &whole), 0);
  ASSERT_EQ(fs.lock(whole, LockKind::kExclusive, LockWait::kTry), 0);
  EXPECT_EQ(files::begin_reading(reader, 4, LockWait::kTry), LockOutcome::kInUse);
  fs.close(whole);
  EXPECT_EQ(files::begin_reading(reader, 4, LockWait::kTry), LockOutcome::kLocked);
}

}  // namespace
