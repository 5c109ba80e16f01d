// SPDX-License-Identifier: MIT
// Cutting an open file, removing a file by name, making a drive durable, and telling whether two
// names reach one file.

#include "files/disk_actions.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/drive_fixture.h"
#include "tests/support/faulty_file_system.h"

namespace {

using files::Fault;
using files::FsOperation;
using testing_support::DriveFixture;
using testing_support::error_of;

// Exercises the disk actions against real files in temporary drive folders, with a fault layer
// between the numbered files and the real file system. Each test builds its files through the
// fixture, arms a fault where one is needed, and checks both the error number and what is left on
// disk. The members depend on their order: the open files are made from the drives and the fault
// layer, so they come last and are destroyed first.
class DiskActionsTest : public ::testing::Test {
 protected:
  DriveFixture drives;
  files::FaultyFileSystem faulty{files::real_file_system()};
  files::OpenFiles open = drives.open_files(faulty);
};

TEST_F(DiskActionsTest, CutFileShortensAnOpenFileAndAFullDiskClosesIt) {
  drives.write_file('A', "R.DTA", std::string(300, 'x'));
  files::open_record(open, 3, "A:R.DTA", 10);
  // The length is in bytes, not records: 25 cuts through the third record of 10.
  files::cut_file(open, 3, 25);
  EXPECT_EQ(drives.read_file('A', "R.DTA"), std::string(25, 'x'));
  EXPECT_EQ(error_of([&] { files::cut_file(open, 4, 0); }), 52);

  // The count starts when the fault is armed: the cut to 25 has already set a size, yet the next
  // attempt is the one that fails.
  faulty.fail(FsOperation::kSetSize, 1, Fault::kNotReady);
  EXPECT_EQ(error_of([&] { files::cut_file(open, 3, 5); }), 71);
  EXPECT_TRUE(open.table[3].has_value());
  // The file had to stay open after error 71, or this cut would give 52 and never meet the full
  // disk.
  faulty.fail(FsOperation::kSetSize, 1, Fault::kDiskFull);
  EXPECT_EQ(error_of([&] { files::cut_file(open, 3, 5); }), 61);
  EXPECT_FALSE(open.table[3].has_value());
  EXPECT_EQ(drives.read_file('A', "R.DTA"), std::string(25, 'x'));
}

TEST_F(DiskActionsTest, RemoveFileTakesAnyCaseAndLeavesMissingNamesAlone) {
  drives.write_file('A', "old.inx", "x");
  drives.write_file('A', "KEEP.DTA", "y");
  EXPECT_TRUE(files::remove_file(open, "A:OLD.INX"));
  EXPECT_EQ(drives.list('A'), (std::vector<std::string>{"KEEP.DTA"}));
  // A missing file is an answer, false, while a name with a path in it is an error.
  EXPECT_FALSE(files::remove_file(open, "A:NONE.INX"));
  EXPECT_EQ(error_of([&] { files::remove_file(open, "A:../B/KEEP.DTA"); }), 52);
  faulty.fail(FsOperation::kRemove, 1, Fault::kWriteProtect);
  EXPECT_EQ(error_of([&] { files::remove_file(open, "A:KEEP.DTA"); }), 70);
  EXPECT_TRUE(drives.file_exists('A', "KEEP.DTA"));
}

TEST_F(DiskActionsTest, SyncDriveNeedsTheDrivesFolder) {
  EXPECT_EQ(error_of([&] { files::sync_drive(open, 'A'); }), 0);
  faulty.fail(FsOperation::kSyncFolder, 1, Fault::kMediaError);
  EXPECT_EQ(error_of([&] { files::sync_drive(open, 'A'); }), 72);
  // With the folder gone the error is 71, not 72, so the media fault above was used up by one
  // call.
  drives.remove_drive('A');
  EXPECT_EQ(error_of([&] { files::sync_drive(open, 'A'); }), 71);
}

TEST_F(DiskActionsTest, SameFileComparesTheFilesNotTheNames) {
  namespace fs = std::filesystem;
  drives.write_file('B', "MAIL.DTA", "records");
  drives.write_file('A', "MAIL.DTA", "records");  // equal bytes, another file
  drives.write_file('A', "ELSE.DTA", "records");  // none of the names leads to it
  fs::create_symlink(drives.path('B', "MAIL.DTA"), drives.path('A', "LINK.DTA"));
  // A hard link is a second name for the same file, so it counts as the same even across drives,
  // unlike the symbolic link.
  fs::create_hard_link(drives.path('B', "MAIL.DTA"), drives.path('A', "HARD.DTA"));
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      // A link out of drive A's folder reaches no file there at all.
      {"B:MAIL.DTA", "b:mail.dta", true},  {"A:LINK.DTA", "B:MAIL.DTA", false},
      {"A:HARD.DTA", "B:MAIL.DTA", true},  {"A:MAIL.DTA", "B:MAIL.DTA", false},
      {"A:NONE.DTA", "B:MAIL.DTA", false}, {"A:../B/MAIL.DTA", "B:MAIL.DTA", false},
      {"", "B:MAIL.DTA", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(files::same_file(open, c.a, c.b), c.same) << c.a << " and " << c.b;
    // Among others: the same answer, wherever among them the other file stands.
    files::FileName a, b, other;
    try {
      a = files::parse_file_name(open.drives, c.a);
      b = files::parse_file_name(open.drives, c.b);
      other = files::parse_file_name(open.drives, "A:ELSE.DTA");
    } catch (const errors::Failure&) {
      continue;  // a name refused is never looked up
    }
    // The match stands last here and first below, so neither stopping at the first name nor
    // letting a later mismatch override a match would pass.
    EXPECT_EQ(files::same_file_as_any(open, a, {other, b}), c.same) << c.a << " and " << c.b;
    EXPECT_EQ(files::same_file_as_any(open, a, {b, other}), c.same) << c.a << " and " << c.b;
  }
  // With nothing to compare against, even an existing file matches none.
  EXPECT_FALSE(
      files::same_file_as_any(open, files::parse_file_name(open.drives, "B:MAIL.DTA"), {}));
}

}  // namespace
