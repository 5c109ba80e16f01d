// SPDX-License-Identifier: MIT
// A move that replaces a database, failed at every call it makes: the message names the step and
// the system's reason, and the next program that opens the name finds the old database or the
// new one, whole, with nothing of the replace beside it. A replace a stopped program left is
// finished by the next command, which says so; the files keep their permissions.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/manager/manager_fixture.h"
#include "tests/support/faulty_file_system.h"

namespace testing_support {
namespace {

namespace fsys = std::filesystem;
using Records = std::vector<std::vector<std::string>>;

const Records kOld = {{"SMITH", "LONDON", "1"}, {"JONES", "PARIS", "2"}, {"BROWN", "ROME", "3"}};
const Records kMoved = {{"ADAMS", "ROME", "10"}};
const std::vector<std::string> kThreeFiles = {"MAIL.DTA", "MAIL.HDR", "MAIL.INX"};

class ReplaceTest : public ManagerTest {
 protected:
  // B:MAIL the old database, A:MAIL TORVALK's result (no index).
  void prepare() {
    for (const char drive : {'A', 'B'}) {
      fsys::remove_all(fixture_.folder(drive));
      fsys::create_directory(fixture_.folder(drive));
    }
    write_database("MAIL", people_header(), kOld);
    const DatabaseBytes result = database_bytes(people_header(), kMoved, {});
    fixture_.write_file('A', "MAIL.HDR", result.header);
    fixture_.write_file('A', "MAIL.DTA", result.data);
    moved_data_ = result.data;
  }

  // `kalidor move --replace A:MAIL MAIL` over a file system that fails the `nth` call of `op`.
  CommandRun failed_move(files::FsOperation op, int nth) {
    files::FaultyFileSystem faulty(files::real_file_system());
    faulty.fail(op, nth, files::Fault::kMediaError);
    fs_ = &faulty;
    const CommandRun run = command({"move", "--replace", "A:MAIL", "MAIL"});
    fs_ = &files::real_file_system();
    return run;
  }

  // What the next program finds under B:MAIL once it has opened it: the old database or the new
  // one, whole, and only its three files; the database moved is not lost. True for the new one.
  bool expect_one_database_whole() {
    const CommandRun check = command({"check", "MAIL"});
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(fixture_.list('B'), kThreeFiles);
    const Records now = records_of("MAIL", people_header());
    EXPECT_TRUE(now == kOld || now == kMoved) << now.size() << " records";
    if (now != kMoved) {
      EXPECT_EQ(fixture_.read_file('A', "MAIL.DTA"), moved_data_) << "the moved database is lost";
    }
    EXPECT_TRUE(vesprano_opens("MAIL"));
    return now == kMoved;
  }

  std::string moved_data_;
};

TEST_F(ReplaceTest, AFailedStepIsNamedWithItsReasonAndWhatItLeft) {
  const std::string taken_back = "; the replace was taken back: the old database stays\n";
  const std::string recorded =
      "; the replace is recorded: the next program that opens the database finishes it\n";
  const struct {
    const char* what;
    files::FsOperation op;
    int nth;
    std::string message;
    bool moved;  // B:MAIL is the new database once the next program opened it
  } cases[] = {
      {"the record's folder sync", files::FsOperation::kSyncFolder, 1,
       "beginning the replace: Input/output error; nothing was changed\n", false},
      {"the first new file's sync", files::FsOperation::kSync, 1,
       "writing the new files under temporary names: Input/output error" + taken_back, false},
      {"the record's sync", files::FsOperation::kSync, 4,
       "recording the renames to make: Input/output error" + taken_back, false},
      {"the first rename", files::FsOperation::kRename, 1,
       "renaming the new files into place: Input/output error" + recorded, true},
      {"the third rename", files::FsOperation::kRename, 3,
       "renaming the new files into place: Input/output error" + recorded, true},
      {"the folder sync after the renames", files::FsOperation::kSyncFolder, 3,
       "renaming the new files into place: Input/output error" + recorded, true},
      {"the record's removal", files::FsOperation::kRemove, 4,
       "removing the record of the finished replace: Input/output error" + recorded, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    prepare();
    const CommandRun run = failed_move(c.op, c.nth);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "kalidor: move: A:MAIL: " + c.message);
    // Taken back: nothing of the replace is left, even before another program looks.
    if (!c.moved) {
      EXPECT_EQ(fixture_.list('B'), kThreeFiles);
    }
    EXPECT_EQ(expect_one_database_whole(), c.moved);
  }
}

// Every call of the move failed in turn, once: wherever it fails, the next program finds one
// database whole, and none of the replace's files.
TEST_F(ReplaceTest, AFailureAtAnyCallOfAMoveLeavesOneDatabaseWhole) {
  const files::FsOperation ops[] = {
      files::FsOperation::kOpen, files::FsOperation::kRead,       files::FsOperation::kWrite,
      files::FsOperation::kSync, files::FsOperation::kRename,     files::FsOperation::kRemove,
      files::FsOperation::kLock, files::FsOperation::kSyncFolder,
  };
  int failures = 0;
  for (const files::FsOperation op : ops) {
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE("operation " + std::to_string(static_cast<int>(op)) + ", call " +
                   std::to_string(nth));
      prepare();
      const CommandRun run = failed_move(op, nth);
      if (run.status == 0) {
        EXPECT_TRUE(expect_one_database_whole());
        break;
      }
      ++failures;
      EXPECT_EQ(run.status, 1);
      EXPECT_TRUE(run.err.find("Input/output error") != std::string::npos) << run.err;
      expect_one_database_whole();
      if (::testing::Test::HasFailure()) return;
    }
  }
  EXPECT_GE(failures, 20);
}

TEST_F(ReplaceTest, TheNextCommandFinishesALeftReplaceAndSaysSo) {
  prepare();
  leave_committed_replace("MAIL", people_header(), kMoved, 1);
  const CommandRun finished = command({"check", "MAIL"});
  EXPECT_EQ(finished.status, 0);
  EXPECT_EQ(finished.err,
            "kalidor: check: B:MAIL: an interrupted replace was finished: the new "
            "database is in place\n");
  EXPECT_EQ(finished.out, "B:MAIL: 1 record, consistent\n");
  EXPECT_EQ(fixture_.list('B'), kThreeFiles);

  prepare();
  fixture_.write_file('B', "MAIL.REPLACING", "");
  fixture_.write_file('B', "MAIL.REPLACING.DTA", "half");
  const CommandRun undone = command({"export", "MAIL"});
  EXPECT_EQ(undone.status, 0);
  EXPECT_EQ(undone.err,
            "kalidor: export: B:MAIL: an interrupted replace was undone: the old "
            "database stays\n");
  EXPECT_EQ(records_of("MAIL", people_header()), kOld);
  EXPECT_EQ(fixture_.list('B'), kThreeFiles);
}

TEST_F(ReplaceTest, TheNewFilesKeepThePermissionsOfTheReplacedOrOfTheMoved) {
  const auto perms = [](const std::string& path) { return fsys::status(path).permissions(); };
  const fsys::perms owner = fsys::perms::owner_read | fsys::perms::owner_write;
  const fsys::perms shared = owner | fsys::perms::group_read;
  prepare();
  for (const char* name : {"MAIL.HDR", "MAIL.DTA"})
    fsys::permissions(fixture_.path('A', name), owner);
  // To a new name: the moved files' own.
  ASSERT_EQ(command({"move", "A:MAIL", "NEW"}).status, 0);
  for (const char* name : {"NEW.HDR", "NEW.DTA", "NEW.INX"}) {
    EXPECT_EQ(perms(fixture_.path('B', name)), owner) << name;
  }
  // Over a database: the replaced files'.
  for (const char* name : {"MAIL.HDR", "MAIL.DTA", "MAIL.INX"}) {
    fsys::permissions(fixture_.path('B', name), shared);
  }
  ASSERT_EQ(command({"move", "--replace", "NEW", "A:MAIL"}).status, 0);
  ASSERT_EQ(command({"move", "--replace", "A:MAIL", "MAIL"}).status, 0);
  for (const char* name : {"MAIL.HDR", "MAIL.DTA", "MAIL.INX"}) {
    EXPECT_EQ(perms(fixture_.path('B', name)), shared) << name;
  }
}

}  // namespace
}  // namespace testing_support
