// SPDX-License-Identifier: MIT
// KALIDOR and a database another program holds: the writing commands need it alone, the reading
// ones share it; a command refused for it ends with status 3 and writes nothing, and one given
// --wait goes on once the holder lets go.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "files/file_system.h"
#include "tests/manager/manager_fixture.h"
#include "tests/support/file_system_wrapper.h"
#include "tests/support/held_lock.h"

namespace testing_support {
namespace {

using files::LockKind;
using files::LockWait;

class KalidorLockingTest : public ManagerTest {
 protected:
  void write_mail() {
    write_database("MAIL", people_header(), {{"SMITH", "LONDON", "1"}, {"JONES", "PARIS", "2"}},
                   {2, 1});
  }
  // Every file of drive B with its bytes.
  std::map<std::string, std::string> drive_b() const {
    std::map<std::string, std::string> files;
    for (const std::string& name : fixture_.list('B')) files[name] = fixture_.read_file('B', name);
    return files;
  }
};

constexpr char kRow[] = "NAME,CITY,ZIP#\nBROWN,ROME,3\n";

TEST_F(KalidorLockingTest, WritingCommandsNeedTheDatabaseAloneAndReadingOnesShareIt) {
  const struct {
    std::vector<std::string> arguments;
    LockKind held;
    int status;
  } cases[] = {
      {{"index", "MAIL"}, LockKind::kShared, 3},
      {{"sort", "MAIL", "CITY"}, LockKind::kShared, 3},
      {{"import", "MAIL", "-"}, LockKind::kShared, 3},
      {{"check", "MAIL"}, LockKind::kShared, 0},
      {{"export", "MAIL"}, LockKind::kShared, 0},
      {{"index", "MAIL"}, LockKind::kExclusive, 3},
      {{"sort", "MAIL", "CITY"}, LockKind::kExclusive, 3},
      {{"import", "MAIL", "-"}, LockKind::kExclusive, 3},
      {{"check", "MAIL"}, LockKind::kExclusive, 3},
      {{"export", "MAIL"}, LockKind::kExclusive, 3},
      {{"export", "MAIL", "OUT.CSV"}, LockKind::kExclusive, 3},
  };
  for (const auto& c : cases) {
    const std::string what = c.arguments[0] + (c.held == LockKind::kShared ? " shared" : "");
    write_mail();
    const std::map<std::string, std::string> before = drive_b();
    HeldLock holder(fixture_.folder('B'), "MAIL.DTA", c.held);
    const CommandRun run = command(c.arguments, kRow);
    EXPECT_EQ(run.status, c.status) << what << ": " << run.err;
    if (c.status == 3) {
      EXPECT_EQ(run.err, "kalidor: " + c.arguments[0] + ": B:MAIL is in use by another program\n")
          << what;
      EXPECT_EQ(run.out, "") << what;
      EXPECT_EQ(drive_b(), before) << what;
    } else {
      EXPECT_NE(run.out.find(c.arguments[0] == "check" ? "2 records, consistent" : "SMITH"),
                std::string::npos)
          << what << ": " << run.out;
    }
  }
}

TEST_F(KalidorLockingTest, WaitAfterTheCommandGoesOnOnceTheHolderLetsGo) {
  write_mail();
  const std::map<std::string, std::string> before = drive_b();
  HeldLock holder(fixture_.folder('B'), "MAIL.DTA", LockKind::kExclusive);
  CommandRun run;
  std::thread importer([&] { run = command({"import", "--wait", "MAIL", "-"}, kRow); });
  // However long the holder keeps it, the waiting import writes nothing meanwhile.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(drive_b(), before);
  holder.release();
  importer.join();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "B:MAIL: 1 record added\n");
  EXPECT_EQ(records_of("MAIL", people_header()),
            (std::vector<std::vector<std::string>>{
                {"JONES", "PARIS", "2"}, {"SMITH", "LONDON", "1"}, {"BROWN", "ROME", "3"}}));
  EXPECT_TRUE(vesprano_opens("MAIL"));
}

TEST_F(KalidorLockingTest, CreateLocksTheNewDataFileUntilTheDatabaseIsMade) {
  // A database already there is refused before any lock is tried, held or not.
  write_mail();
  HeldLock holder(fixture_.folder('B'), "MAIL.DTA", LockKind::kExclusive);
  EXPECT_EQ(command({"create", "MAIL", "NAME:5"}).status, 1);
  holder.release();
  // The new database is made whole, and nothing of it stays locked after the command.
  ASSERT_EQ(command({"create", "NEW", "NAME:5"}).status, 0);
  HeldLock after(fixture_.folder('B'), "NEW.DTA", LockKind::kExclusive);
  EXPECT_EQ(fixture_.read_file('B', "NEW.DTA"), database::data_end_marker(6));
  after.release();
  EXPECT_TRUE(vesprano_opens("NEW"));
}

// A file system on which another program makes NEW.DTA, and holds it unless `finished`, between
// create's test that the database is not there and its making of the data file.
class MadeMeanwhile : public FileSystemWrapper {
 public:
  MadeMeanwhile(files::FileSystem& inner, bool finished)
      : FileSystemWrapper(inner), finished_(finished) {}
  int open(const std::string& folder, const std::string& name, files::OpenHow how,
           int* handle) override {
    if (!made_ && name == "NEW.DTA" && how == files::OpenHow::kReadWrite) {
      made_ = true;
      int other = -1;
      EXPECT_EQ(inner_.open(folder, name, files::OpenHow::kReadWrite, &other), 0);
      EXPECT_EQ(inner_.write(other, 0, finished_ ? "theirs" : ""), 0);
      inner_.close(other);
      if (!finished_) holder = std::make_unique<HeldLock>(folder, name, LockKind::kExclusive);
    }
    return inner_.open(folder, name, how, handle);
  }
  std::unique_ptr<HeldLock> holder;

 private:
  bool finished_;
  bool made_ = false;
};

TEST_F(KalidorLockingTest, CreateLeavesADatabaseAnotherProgramMadeMeanwhileToIt) {
  const struct {
    bool finished;
    int status;
    const char* message;
    const char* data;
  } cases[] = {
      {false, 3, "kalidor: create: B:NEW is in use by another program\n", ""},
      {true, 1, "kalidor: create: B:NEW already exists\n", "theirs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.finished ? "made and finished" : "being made");
    fixture_.remove_drive('B');
    std::filesystem::create_directory(fixture_.folder('B'));
    MadeMeanwhile meanwhile(files::real_file_system(), c.finished);
    fs_ = &meanwhile;
    const CommandRun run = command({"create", "NEW", "NAME:5"});
    fs_ = &files::real_file_system();
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(fixture_.list('B'), std::vector<std::string>{"NEW.DTA"});
    EXPECT_EQ(fixture_.read_file('B', "NEW.DTA"), c.data);
  }
}

}  // namespace
}  // namespace testing_support
