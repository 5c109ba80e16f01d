// SPDX-License-Identifier: MIT
// Two programs on one database: VESPRANO holds it alone from before its header is read until it
// ends or hands over; a second start shows the in-use screen until the holder has gone, however
// it went, and gives up through the exit path on Esc.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <future>
#include <string>
#include <thread>

#include "console/keys.h"
#include "files/file_system.h"
#include "tests/entry/entry_fixture.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/held_lock.h"
#include "tests/support/scripted_terminal.h"

namespace testing_support {
namespace {

using files::LockKind;
using program::StopKind;
using testing_support::keys;

const handoff::SharedVariables kHandedMail{"MAIL", 1};
const char kMenuTitle[] = "                             MAIN MENU";

class VespranoLockingTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    write_mail();
  }

  // Whether another program would get `kind` on MAIL.DTA at once.
  bool mail_lockable(LockKind kind) { return lockable(fixture_.folder('B'), "MAIL.DTA", kind); }

  // Runs VESPRANO handed MAIL, keeping the screen of every wait; `on_wait`, when given, is called
  // at each wait with the terminal and the number of keys taken.
  VespranoRun run_mail(std::vector<console::Key> script,
                       std::function<void(ScriptedTerminal&, int)> on_wait = {}) {
    return run_vesprano(drives_, *fs_, kHandedMail, std::move(script),
                        [on_wait](ScriptedTerminal& terminal) {
                          terminal.keep_screens = true;
                          if (!on_wait) return;
                          ScriptedTerminal* t = &terminal;
                          terminal.on_wait = [t, on_wait](int taken) { on_wait(*t, taken); };
                        });
  }

  // The in-use screen, cell by cell: three lines from the top, the cursor below them; the second
  // names the holder where it is a program of this system.
  static void expect_in_use_screen(const console::Screen& screen, const std::string& holder = "") {
    EXPECT_EQ(row_of(screen, 1), "Database in use by another program" + std::string(46, ' '));
    const std::string held = holder.empty() ? "" : "Held by " + holder;
    EXPECT_EQ(row_of(screen, 2), held + std::string(80 - held.size(), ' '));
    EXPECT_EQ(row_of(screen, 3), "Press any key to try again " + std::string(53, ' '));
    for (int row = 4; row <= 25; ++row) EXPECT_EQ(row_of(screen, row), std::string(80, ' '));
    EXPECT_EQ(screen.cursor_row, 4);
    EXPECT_EQ(screen.cursor_column, 1);
  }
};

TEST_F(VespranoLockingTest, TheSecondWaitsOnTheInUseScreenAndOpensOnceTheFirstHasLeft) {
  std::promise<void> at_menu;
  std::promise<void> may_leave;
  std::shared_future<void> leave = may_leave.get_future().share();
  VespranoRun first;
  std::thread first_thread([&] {
    first = run_mail(keys({"F10", "Y", "Enter"}), [&](ScriptedTerminal&, int taken) {
      if (taken != 0) return;
      at_menu.set_value();
      leave.wait();
    });
  });
  bool released = false;
  auto let_first_leave = [&] {
    if (released) return;
    released = true;
    may_leave.set_value();
    first_thread.join();
  };
  at_menu.get_future().wait();
  EXPECT_FALSE(mail_lockable(LockKind::kShared));

  // The first key comes while the first still holds it; at the second wait it leaves.
  bool held_at_menu = false;
  VespranoRun second = run_mail(keys({"x", "y"}), [&](ScriptedTerminal&, int taken) {
    if (taken == 1) let_first_leave();
    if (taken == 2) held_at_menu = !mail_lockable(LockKind::kShared);
  });
  let_first_leave();  // however the second went
  EXPECT_EQ(first.outcome.kind, StopKind::kEnded);
  ASSERT_EQ(second.terminal->screens_at_wait.size(), 3u);
  const std::string holder = "VESPRANO, process " + std::to_string(getpid());
  expect_in_use_screen(second.terminal->screens_at_wait[0], holder);
  expect_in_use_screen(second.terminal->screens_at_wait[1], holder);
  EXPECT_TRUE(second.script_ended);
  EXPECT_EQ(trimmed_row(second.screen(), 1), kMenuTitle) << screen_dump(second.screen());
  EXPECT_EQ(second.program->end_position, 4);
  EXPECT_TRUE(held_at_menu);
  EXPECT_TRUE(mail_lockable(LockKind::kExclusive));  // let go when it ended
}

TEST_F(VespranoLockingTest, EscAtTheInUseScreenGivesUpThroughTheExitPathWhateverTheHolderHolds) {
  const std::string before = read_file(path_b("MAIL.DTA")) + read_file(path_b("MAIL.INX"));
  for (LockKind held : {LockKind::kShared, LockKind::kExclusive}) {
    SCOPED_TRACE(held == LockKind::kShared ? "shared" : "exclusive");
    HeldLock holder(fixture_.folder('B'), "MAIL.DTA", held);
    VespranoRun run = run_mail(keys({"Esc"}));
    holder.release();
    ASSERT_EQ(run.terminal->screens_at_wait.size(), 1u);
    expect_in_use_screen(run.terminal->screens_at_wait[0]);
    EXPECT_EQ(run.outcome.kind, StopKind::kEnded);
    EXPECT_NE(run.outcome.exit_status, 0);
    EXPECT_EQ(run.outcome.message, "Database in use by another program");
    EXPECT_EQ(trimmed_row(run.screen(), 1), "");  // the exit path clears the screen
    EXPECT_EQ(read_file(path_b("MAIL.DTA")) + read_file(path_b("MAIL.INX")), before);
  }
}

TEST_F(VespranoLockingTest, AHolderKilledOutrightLetsGoAndTheWaitingStartOpens) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The first VESPRANO: it tells the parent once it is at its menu, then waits for ever.
    close(ready[0]);
    run_mail({}, [&](ScriptedTerminal&, int) {
      const char byte = 'm';
      if (write(ready[1], &byte, 1) != 1) _exit(2);
      for (;;) pause();
    });
    _exit(1);
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  int status = 0;
  VespranoRun second = run_mail(keys({"x"}), [&](ScriptedTerminal& terminal, int taken) {
    if (taken != 0) return;
    expect_in_use_screen(terminal.screens_at_wait.back(),
                         "VESPRANO, process " + std::to_string(child));
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  });
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(second.script_ended);
  EXPECT_EQ(trimmed_row(second.screen(), 1), kMenuTitle) << screen_dump(second.screen());
}

TEST_F(VespranoLockingTest, TheHandOverLetsGoSoThatTorvalkCanLock) {
  install_program("torvalk");
  bool held_at_menu = false;
  VespranoRun run = run_mail(keys({"Alt-F5"}), [&](ScriptedTerminal&, int taken) {
    if (taken == 0) held_at_menu = !mail_lockable(LockKind::kShared);
  });
  EXPECT_TRUE(held_at_menu);
  EXPECT_EQ(run.outcome.kind, StopKind::kHandedOver);
  EXPECT_TRUE(mail_lockable(LockKind::kExclusive));
}

TEST_F(VespranoLockingTest, AFullDiskThatClosesTheDataFileKeepsTheDatabaseLocked) {
  files::FaultyFileSystem faulty(files::real_file_system());
  fs_ = &faulty;
  bool held_at_next_form = false;
  VespranoRun run = run_mail(
      keys({"F1", "NEW", "Esc", "Y", "k", "F10"}), [&](ScriptedTerminal& terminal, int taken) {
        if (taken == 5) faulty.fail_growth(files::Fault::kDiskFull);
        if (taken == 7) {  // past the notice of the full disk
          EXPECT_NE(row_of(terminal.screens_at_wait.back(), 1).find("ADDING RECORD # 4"),
                    std::string::npos);
          held_at_next_form = !mail_lockable(LockKind::kShared);
        }
      });
  fs_ = &files::real_file_system();
  EXPECT_TRUE(held_at_next_form);
}

}  // namespace
}  // namespace testing_support
