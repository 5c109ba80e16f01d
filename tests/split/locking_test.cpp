// SPDX-License-Identifier: MIT
// TORVALK and databases other programs hold: the source is shared from its existence test on and
// one another program holds alone is not found; the new database is held alone until the
// hand-back, and one another program holds is asked for again under another name.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/keys.h"
#include "tests/split/split_fixture.h"
#include "tests/support/file_system_wrapper.h"
#include "tests/support/held_lock.h"

namespace testing_support {
namespace {

using files::LockKind;
using program::StopKind;
using testing_support::keys;

// Screens are compared in the "row|text" form of shown_rows, which leaves blank rows out: the jump
// from 1 to 3 means row 2 is blank. The tests append their own rows from 6 on, directly below this
// notice.
const std::string kPurgeNotice =
    "1|TO BEGIN DELETING, PUT A BLANK FORMATTED DISK IN DRIVE A\n"
    "3|IF YOU DON'T WANT TO DELETE TYPE <N>\n"
    "5|PRESS ANY KEY TO CONTINUE\n";
const std::string kResultPrompt = "WHAT WOULD YOU LIKE TO NAME THE RESULTING FILE?";
const std::string kFinished = "FINISHED DELETEING FROM B:MAIL MOVE THE DISK IN DRIVE A TO DRIVE B.";

class TorvalkLockingTest : public TorvalkTest {
 protected:
  // The base SetUp installs the vesprano that a finished run hands over to, so it has to stay;
  // each test then starts with MAIL on drive B.
  void SetUp() override {
    TorvalkTest::SetUp();
    write_mail();
  }
  // Probes the lock state from outside the program. A shared probe that succeeds while an
  // exclusive one fails means the file is held shared; a shared probe that fails means it is held
  // alone.
  bool lockable_on(char drive, const std::string& name, LockKind kind) {
    return lockable(fixture_.folder(drive), name, kind);
  }
};

// A source held alone until it lets go: TorvalkStartupTest.ASourceNotFoundIsTriedAgainAfterAKey.
TEST_F(TorvalkLockingTest, ASourceHeldSharedIsFoundAndOneHeldAloneIsAskedForAgain) {
  // Held shared (another program reading it), the source is found at once; held alone in mode
  // 0, the name is asked again.
  HeldLock reader(fixture_.folder('B'), "MAIL.DTA", LockKind::kShared);
  // Mode 2 takes the source name from the shared variables, so the single key answers the notice
  // and the script ends at the result prompt on row 8.
  TorvalkRun run = start({"MAIL", 2}, keys({"x"}));
  EXPECT_EQ(trimmed_row(run.screen(), 8), kResultPrompt);
  // The shared lock must go first, or the exclusive one below could not be taken.
  reader.release();
  HeldLock writer(fixture_.folder('B'), "MAIL.DTA", LockKind::kExclusive);
  // Mode 0 is used because it asks for the name again, where mode 2 would show its message and
  // wait for a key.
  run = start({"", 0}, keys({"x", "MAIL", "Enter"}));
  EXPECT_NE(shown_rows(run.screen())
                .find("16|CAN'T FIND MAIL ON DRIVE B\n18|MAIL    .HDR\n20|WHAT FILE DO YOU WANT TO "
                      "SPLIT?\n"),
            std::string::npos)
      << shown_rows(run.screen());
}

TEST_F(TorvalkLockingTest,
       WhileItCopiesTheSourceIsSharedAndTheNewDatabaseHeldAloneUntilTheHandBack) {
  bool source_shared_at_prompt = false;
  bool source_shared_at_finish = false;
  bool target_alone_at_finish = false;
  std::string finish_row;
  // The script is six keys, as NEW counts for three: after one the result prompt waits, after five
  // (x, N, E, W, Enter) the finished copy waits for the last x.
  TorvalkRun run = start({"MAIL", 2}, keys({"x", "NEW", "Enter", "x"}), [&](ScriptedTerminal& t) {
    // This callback outlives the lambda that sets it, but it refers only to the test's own locals,
    // which last until the run is over.
    t.on_wait = [&](int taken) {
      if (taken == 1) {
        source_shared_at_prompt = lockable_on('B', "MAIL.DTA", LockKind::kShared) &&
                                  !lockable_on('B', "MAIL.DTA", LockKind::kExclusive);
      }
      if (taken == 5) {
        source_shared_at_finish = lockable_on('B', "MAIL.DTA", LockKind::kShared) &&
                                  !lockable_on('B', "MAIL.DTA", LockKind::kExclusive);
        target_alone_at_finish = !lockable_on('A', "NEW.DTA", LockKind::kShared);
      }
    };
  });
  ASSERT_EQ(run.outcome.kind, StopKind::kHandedOver) << screen_dump(run.screen());
  EXPECT_TRUE(source_shared_at_prompt);
  EXPECT_TRUE(source_shared_at_finish);
  EXPECT_TRUE(target_alone_at_finish);
  // `run` still exists here, so the locks were given up by the hand-back itself and not by the
  // destruction of the run.
  EXPECT_TRUE(lockable_on('B', "MAIL.DTA", LockKind::kExclusive));
  EXPECT_TRUE(lockable_on('A', "NEW.DTA", LockKind::kExclusive));
}

TEST_F(TorvalkLockingTest, ANewDatabaseAnotherProgramHoldsIsInUseAndTheNameIsAskedAgain) {
  const std::string old_data = "OLD DATA";
  fixture_.write_file('A', "OLD.DTA", old_data);
  // Even a shared lock refuses the replacement, because the new database has to be held alone.
  // OLD.DTA is written once, before the loop, so the second pass also relies on the first leaving
  // it unchanged.
  for (LockKind held : {LockKind::kShared, LockKind::kExclusive}) {
    SCOPED_TRACE(held == LockKind::kShared ? "shared" : "exclusive");
    HeldLock holder(fixture_.folder('A'), "OLD.DTA", held);
    TorvalkRun run = start({"MAIL", 2}, keys({"x", "OLD", "Enter", "y", "Enter"}));
    EXPECT_TRUE(run.script_ended);
    EXPECT_EQ(shown_rows(run.screen()), kPurgeNotice +
                                            "6|MAIL    .HDR\n"
                                            "8|" +
                                            kResultPrompt +
                                            " OLD\n"
                                            "9|OLD ALREADY EXISTS ON DRIVE A\n"
                                            "10|DO YOU WANT TO REPLACE THIS FILE? (Y/N)y\n"
                                            "11|OLD IS IN USE\n"
                                            "13|" +
                                            kResultPrompt + "\n");
    EXPECT_EQ(fixture_.read_file('A', "OLD.DTA"), old_data);
  }
}

// A file system on which another program makes the new data file and locks it between the
// result name's test and its creation.
class MadeMeanwhile : public FileSystemWrapper {
 public:
  MadeMeanwhile(files::FileSystem& inner, std::string folder)
      : FileSystemWrapper(inner), folder_(std::move(folder)) {}
  int open(const std::string& folder, const std::string& name, files::OpenHow how,
           int* handle) override {
    // `holder` doubles as the "already done" flag: only the first read-write open of NEW.DTA on
    // this folder makes and locks the file, and other opens pass straight through.
    if (!holder && folder == folder_ && name == "NEW.DTA" && how == files::OpenHow::kReadWrite) {
      int made = -1;
      EXPECT_EQ(inner_.open(folder, name, files::OpenHow::kReadWrite, &made), 0);
      inner_.close(made);
      holder = std::make_unique<HeldLock>(folder, name, LockKind::kExclusive);
    }
    // The program's own open still reaches the inner file system, so it meets a real lock and not
    // an invented error.
    return inner_.open(folder, name, how, handle);
  }
  // Keeps NEW.DTA locked until the wrapper is destroyed, hence also while the run goes on to copy
  // into OTHER.
  std::unique_ptr<HeldLock> holder;

 private:
  std::string folder_;
};

TEST_F(TorvalkLockingTest, ANewDatabaseMadeAndHeldByAnotherMeanwhileIsInUseToo) {
  MadeMeanwhile meanwhile(files::real_file_system(), fixture_.folder('A'));
  fs_ = &meanwhile;
  TorvalkRun run = start({"MAIL", 2}, keys({"x", "NEW", "Enter", "OTHER", "Enter", "x"}),
                         [](ScriptedTerminal& t) { t.keep_screens = true; });
  ASSERT_EQ(run.outcome.kind, StopKind::kHandedOver) << screen_dump(run.screen());
  ASSERT_GE(run.terminal->screens_at_wait.size(), 6u);
  // Index 5 is the screen after five keys, x, N, E, W and Enter. No "ALREADY EXISTS" question
  // stands before row 9, which shows that NEW.DTA was not there when the name was tested.
  EXPECT_EQ(shown_rows(run.terminal->screens_at_wait[5]), kPurgeNotice +
                                                              "6|MAIL    .HDR\n"
                                                              "8|" +
                                                              kResultPrompt +
                                                              " NEW\n"
                                                              "9|NEW IS IN USE\n"
                                                              "11|" +
                                                              kResultPrompt + "\n");
  EXPECT_EQ(fixture_.read_file('A', "NEW.DTA"), "");  // the other program's, untouched
  EXPECT_EQ(trimmed_row(run.screen(), 14), kFinished);
  // rfind from position 0 can match only at the start, so this checks that the new header begins
  // with the source's header and allows more text after it.
  EXPECT_EQ(fixture_.read_file('A', "OTHER.HDR").rfind(fixture_.read_file('B', "MAIL.HDR"), 0), 0u);
}

}  // namespace
}  // namespace testing_support
