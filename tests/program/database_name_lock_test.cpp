// SPDX-License-Identifier: MIT
// A database's typed name and the one lock every program takes on it.

#include <gtest/gtest.h>

#include <string>

#include "errors/failure.h"
#include "files/open_files.h"
#include "program/database_lock.h"
#include "program/database_name.h"
#include "tests/support/drive_fixture.h"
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
  DriveFixture drives;
  // Members are built in the order declared, and this one is made from the drives, so it must
  // stand after them.
  files::OpenFiles open = drives.open_files(files::real_file_system());
  const program::DatabaseName mail{'B', "MAIL"};
};

TEST_F(DatabaseLockTest, SharedLocksShareAndAnExclusiveOneHoldsAlone) {
  drives.write_file('B', "MAIL.DTA", "\\\r\n");
  EXPECT_EQ(program::lock_database(open, 4, mail, LockKind::kShared, LockWait::kTry),
            LockOutcome::kLocked);
  // The probe tells the two kinds apart: a shared lock lets another shared one in and keeps an
  // exclusive one out.
  EXPECT_TRUE(lockable(drives.folder('B'), "MAIL.DTA", LockKind::kShared));
  EXPECT_FALSE(lockable(drives.folder('B'), "MAIL.DTA", LockKind::kExclusive));
  // Taken again through the same number: the earlier open goes first.
  EXPECT_EQ(program::lock_database(open, 4, mail, LockKind::kExclusive, LockWait::kTry),
            LockOutcome::kLocked);
  // Now even a shared probe is refused, which shows that the second call replaced the shared lock.
  EXPECT_FALSE(lockable(drives.folder('B'), "MAIL.DTA", LockKind::kShared));
  files::close_file(open, 4);
  // Closing the file number is all it takes to release the lock.
  EXPECT_TRUE(lockable(drives.folder('B'), "MAIL.DTA", LockKind::kExclusive));
}

TEST_F(DatabaseLockTest, ADatabaseAnotherProgramHoldsIsInUseAndTheFileClosedAgain) {
  drives.write_file('B', "MAIL.DTA", "\\\r\n");
  for (const LockKind held : {LockKind::kShared, LockKind::kExclusive}) {
    // The other lock lives for one round of the loop, so the second kind is tried alone.
    HeldLock other(drives.folder('B'), "MAIL.DTA", held);
    EXPECT_EQ(program::lock_database(open, 4, mail, LockKind::kExclusive, LockWait::kTry),
              LockOutcome::kInUse);
    // A refusal must leave number 4 free, or a later open through it would find it taken.
    EXPECT_FALSE(open.table[4]);
  }
  // A shared request is refused only by an exclusive holder, so this one case is enough.
  HeldLock other(drives.folder('B'), "MAIL.DTA", LockKind::kExclusive);
  EXPECT_EQ(program::lock_database(open, 4, mail, LockKind::kShared, LockWait::kTry),
            LockOutcome::kInUse);
  EXPECT_FALSE(open.table[4]);
}

TEST_F(DatabaseLockTest, WithoutADataFileASharedLockIsFileNotFoundAndAnExclusiveOneMakesIt) {
  EXPECT_EQ(
      error_of([&] { program::lock_database(open, 4, mail, LockKind::kShared, LockWait::kTry); }),
      errors::kFileNotFound);
  // The failed shared lock must not leave an empty data file behind.
  EXPECT_FALSE(drives.file_exists('B', "MAIL.DTA"));
  EXPECT_EQ(program::lock_database(open, 4, mail, LockKind::kExclusive, LockWait::kTry),
            LockOutcome::kLocked);
  EXPECT_EQ(drives.read_file('B', "MAIL.DTA"), "");
}

}  // namespace
}  // namespace testing_support
