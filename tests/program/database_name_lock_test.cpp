// SPDX-License-Identifier: MIT
// A database's typed name, and the opening and lock every program takes on it: readers beside one
// writer, the holder named, the name checked once the lock is held.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "errors/failure.h"
#include "files/lock_parts.h"
#include "files/open_files.h"
#include "program/database_lock.h"
#include "program/database_name.h"
#include "tests/support/drive_fixture.h"
#include "tests/support/file_system_wrapper.h"
#include "tests/support/held_lock.h"

namespace testing_support {
namespace {

using files::LockKind;
using files::LockOutcome;
using files::LockWait;

// A base name has one to eight characters, so ABCDEFGH passes and ABCDEFGHI is refused. The drive
// letter is taken in either case and comes back as a capital, while the base keeps the case it was
// typed in: a:mail gives drive A and base mail.
TEST(DatabaseNameTest, ADriveAndABaseNameOrKBadFileNumber) {
  const struct {
    const char* text;
    char drive;
    const char* base;  // nullptr: refused
  } cases[] = {
      {"MAIL", 'B', "MAIL"},         {"B:MAIL", 'B', "MAIL"},   {"a:mail", 'A', "mail"},
      {"ABCDEFGH", 'B', "ABCDEFGH"}, {"", 'B', nullptr},        {"B:", 'B', nullptr},
      {"ABCDEFGHI", 'B', nullptr},   {"MAIL.X", 'B', nullptr},  {"C:MAIL", 'B', nullptr},
      {"B:A:MAIL", 'B', nullptr},    {"../MAIL", 'B', nullptr}, {"MA/IL", 'B', nullptr},
      {"MA IL", 'B', nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A refused row has no name to compare, so its drive column is only a filler.
    if (c.base == nullptr) {
      EXPECT_EQ(error_of([&] { program::database_name_of(c.text); }), errors::kBadFileNumber);
      continue;
    }
    const program::DatabaseName name = program::database_name_of(c.text);
    EXPECT_EQ(name.drive, c.drive);
    EXPECT_EQ(name.base, c.base);
  }
  EXPECT_EQ(program::database_name_of("MAIL", 'A').drive, 'A');  // the drive without a prefix
}

// Asking for a file by its ending gives text with the drive in front. Asking by kind gives a
// FileName that holds the drive apart from the DOS name.
TEST(DatabaseNameTest, EachFileIsReachedWithoutParsingText) {
  const program::DatabaseName name{'A', "MAIL"};
  EXPECT_EQ(name.text(), "A:MAIL");
  EXPECT_EQ(name.file("HDR"), "A:MAIL.HDR");
  const files::FileName index = name.file(program::DatabaseFile::kIndex);
  EXPECT_EQ(index.drive, 'A');
  EXPECT_EQ(index.dos_name(), "MAIL.INX");
  EXPECT_EQ(name.file(program::DatabaseFile::kHeader).dos_name(), "MAIL.HDR");
  EXPECT_EQ(name.file(program::DatabaseFile::kData).dos_name(), "MAIL.DTA");
  EXPECT_EQ(program::without_drive("B:MAIL"), "MAIL");
  EXPECT_EQ(program::without_drive("MAIL"), "MAIL");
  // Without a colon the letter B is a base name and no drive prefix, so it stays.
  EXPECT_EQ(program::without_drive("B"), "B");
}

class DatabaseLockTest : public ::testing::Test {
 protected:
  void SetUp() override { drives.write_file('B', "MAIL.DTA", "\\\r\n"); }

  // The data file of B:MAIL as the programs find it.
  files::FilePlace data() { return program::locate_database(open, mail).data; }
  // Opens B:MAIL for `use` through `files` as file `number`.
  LockOutcome take(files::OpenFiles& files, int number, program::DatabaseUse use,
                   LockWait wait = LockWait::kTry) {
    return program::open_database(files, number, data(), use, wait, "VESPRANO");
  }

  DriveFixture drives;
  files::OpenFiles open = drives.open_files(files::real_file_system());
  // Another program, as far as the locks can tell: files of its own.
  files::OpenFiles other = drives.open_files(files::real_file_system());
  const program::DatabaseName mail{'B', "MAIL"};
};

using program::DatabaseUse;

// Which uses of one database may stand together: every pair, both ways round.
TEST_F(DatabaseLockTest, ReadersShareWithOneWriterAndTwoWritersNever) {
  const struct {
    DatabaseUse first;
    DatabaseUse second;
    bool together;
  } cases[] = {
      {DatabaseUse::kRead, DatabaseUse::kRead, true},
      {DatabaseUse::kRead, DatabaseUse::kWrite, true},
      {DatabaseUse::kWrite, DatabaseUse::kRead, true},
      {DatabaseUse::kWrite, DatabaseUse::kWrite, false},
      {DatabaseUse::kReadUnchanged, DatabaseUse::kReadUnchanged, true},
      {DatabaseUse::kReadUnchanged, DatabaseUse::kRead, true},
      {DatabaseUse::kReadUnchanged, DatabaseUse::kWrite, false},
      {DatabaseUse::kWrite, DatabaseUse::kReadUnchanged, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.first)) + " then " +
                 std::to_string(static_cast<int>(c.second)));
    ASSERT_EQ(take(open, 4, c.first), LockOutcome::kLocked);
    EXPECT_EQ(take(other, 4, c.second), c.together ? LockOutcome::kLocked : LockOutcome::kInUse);
    EXPECT_EQ(other.table[4].has_value(), c.together);  // a refused open is closed again
    files::close_all(other);
    files::close_all(open);
  }
}

TEST_F(DatabaseLockTest, TheRefusedLearnsWhoHoldsIt) {
  EXPECT_FALSE(program::database_holder(other, 9, data()));
  ASSERT_EQ(take(open, 4, DatabaseUse::kWrite), LockOutcome::kLocked);
  const std::optional<program::Holder> holder = program::database_holder(other, 9, data());
  ASSERT_TRUE(holder);
  EXPECT_EQ(program::holder_words(*holder), "VESPRANO, process " + std::to_string(getpid()));
  EXPECT_FALSE(other.table[9]);
  // The mark goes with the lock: once the holder has gone, nobody holds the database.
  files::close_all(open);
  EXPECT_FALSE(program::database_holder(other, 9, data()));
  // One that keeps writers out is named as well.
  ASSERT_EQ(take(open, 4, DatabaseUse::kReadUnchanged), LockOutcome::kLocked);
  EXPECT_EQ(program::holder_words(*program::database_holder(other, 9, data())),
            "VESPRANO, process " + std::to_string(getpid()));
  files::close_all(open);
  // A program that locks the whole file marks nothing: a holder without a name.
  HeldLock old(drives.folder('B'), "MAIL.DTA", LockKind::kShared);
  const std::optional<program::Holder> unnamed = program::database_holder(other, 9, data());
  ASSERT_TRUE(unnamed);
  EXPECT_EQ(program::holder_words(*unnamed), "");
}

// The programs of the last release lock the whole file: shared to read, exclusive to write.
TEST_F(DatabaseLockTest, AWholeFileLockOfAnotherProgramMeetsTheParts) {
  const struct {
    LockKind held;
    DatabaseUse use;
    bool opens;
  } cases[] = {
      {LockKind::kShared, DatabaseUse::kRead, true},
      {LockKind::kShared, DatabaseUse::kReadUnchanged, true},
      {LockKind::kShared, DatabaseUse::kWrite, false},
      {LockKind::kExclusive, DatabaseUse::kRead, false},
      {LockKind::kExclusive, DatabaseUse::kReadUnchanged, false},
      {LockKind::kExclusive, DatabaseUse::kWrite, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.use));
    HeldLock old(drives.folder('B'), "MAIL.DTA", c.held);
    EXPECT_EQ(take(open, 4, c.use), c.opens ? LockOutcome::kLocked : LockOutcome::kInUse);
    files::close_all(open);
  }
  // And the other way: what this system holds keeps out the writer of the last release.
  ASSERT_EQ(take(open, 4, DatabaseUse::kWrite), LockOutcome::kLocked);
  EXPECT_FALSE(lockable(drives.folder('B'), "MAIL.DTA", LockKind::kExclusive));
}

TEST_F(DatabaseLockTest, AReaderWaitsOutAWritersMomentAndSeesItWhole) {
  ASSERT_EQ(take(open, 4, DatabaseUse::kWrite), LockOutcome::kLocked);
  files::begin_writing_moment(open, 4);
  std::atomic<bool> written{false};
  std::string seen;
  std::thread reader([&] {
    EXPECT_EQ(take(other, 4, DatabaseUse::kRead), LockOutcome::kLocked);
    seen = drives.read_file('B', "MAIL.DTA");
    EXPECT_TRUE(written);
    files::close_all(other);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  drives.write_file('B', "MAIL.DTA", "whole");
  written = true;
  files::end_writing_moment(open, 4);
  reader.join();
  EXPECT_EQ(seen, "whole");
}

TEST_F(DatabaseLockTest, ANameThatNamesAnotherFileOnceLockedIsOpenedAfresh) {
  // Between the open and the lock another file takes the name: the one opened is let go, and the
  // file the name names now is the one held.
  class Swapping : public FileSystemWrapper {
   public:
    Swapping(files::FileSystem& inner, DriveFixture& d) : FileSystemWrapper(inner), drives_(d) {}
    int lock_range(int handle, files::ByteRange range, LockKind kind, LockWait wait) override {
      if (!swapped_) {
        swapped_ = true;
        drives_.write_file('B', "NEW.DTA", "new");
        std::filesystem::rename(drives_.path('B', "NEW.DTA"), drives_.path('B', "MAIL.DTA"));
      }
      return inner_.lock_range(handle, range, kind, wait);
    }

   private:
    DriveFixture& drives_;
    bool swapped_ = false;
  } swapping(files::real_file_system(), drives);
  files::OpenFiles through = drives.open_files(swapping);
  for (const DatabaseUse use : {DatabaseUse::kRead, DatabaseUse::kWrite}) {
    ASSERT_EQ(program::open_database(through, 4, data(), use, LockWait::kTry, "VESPRANO"),
              LockOutcome::kLocked);
    files::FileIdentity named;
    ASSERT_EQ(files::real_file_system().identity(drives.folder('B'), "MAIL.DTA", &named), 0);
    EXPECT_EQ(files::describe_file(through, 4).identity, named);
    files::close_all(through);
  }
}

TEST_F(DatabaseLockTest, WithoutADataFileAReaderFindsNoneAndAWriterMakesOneOnlyWhenAsked) {
  std::filesystem::remove(drives.path('B', "MAIL.DTA"));
  for (const DatabaseUse use : {DatabaseUse::kRead, DatabaseUse::kWrite}) {
    EXPECT_EQ(error_of([&] { take(open, 4, use); }), errors::kFileNotFound);
  }
  EXPECT_FALSE(drives.file_exists('B', "MAIL.DTA"));
  EXPECT_EQ(program::open_database(open, 4, data(), DatabaseUse::kWrite, LockWait::kTry, "VESPRANO",
                                   true),
            LockOutcome::kLocked);
  EXPECT_EQ(drives.read_file('B', "MAIL.DTA"), "");
}

}  // namespace
}  // namespace testing_support
