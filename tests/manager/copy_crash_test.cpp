// SPDX-License-Identifier: MIT
// kalidor purge and split stopped at every change, as a kill stops a program and as a power loss
// stops the machine: the source is never changed, and once the next program has opened the
// result's name it holds no new database, the old one whole, or the new one whole; what the
// command reported done is there even after a power loss.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/manager/manager_fixture.h"
#include "tests/support/crash_loop.h"

namespace testing_support {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

class CopyCommandsCrashTest : public ManagerTest {
 protected:
  // Drive B holds MAIL (the second and fourth of five deleted); drive A is blank, or holds an
  // older database NEW of three files.
  void prepare_drives(bool older_result) {
    for (const std::string& name : fixture_.list('A')) {
      std::filesystem::remove(fixture_.path('A', name));
    }
    const std::string gone(20, '/');
    write_database("MAIL", people_header(),
                   {{"ADAMS", "BOSTON", "1"},
                    {gone, "GONE", "2"},
                    {"CLARK", "DENVER", "3"},
                    {gone, "GONE TOO", "4"},
                    {"EVANS", "FRESNO", "5"}},
                   {5, 4, 3, 2, 1});
    if (older_result) {
      fixture_.write_file('A', "NEW.HDR", "OLD\r\n40\r\n");
      fixture_.write_file('A', "NEW.DTA", std::string(50 * 41, 'O'));
      fixture_.write_file('A', "NEW.INX", std::string(30 * 44, 'I'));
    }
  }

  // Runs `kalidor ARGUMENTS` over `fs`: true when it reported success. A stop unwinds out of it.
  bool finished(files::FileSystem& fs, const std::vector<std::string>& arguments) {
    fs_ = &fs;
    struct Restore {
      files::FileSystem*& fs;
      ~Restore() { fs = &unsynced_file_system(); }
    } restore{fs_};
    const CommandRun run = command(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.status == 0;
  }
};

TEST_F(CopyCommandsCrashTest, TheResultIsNoneTheOldOrTheNewWholeWhereverTheCopyStops) {
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    bool older_result;
  } cases[] = {
      {"purge", {"purge", "MAIL", "NEW"}, false},
      {"purge over an older database", {"purge", "--replace", "MAIL", "NEW"}, true},
      {"split", {"split", "MAIL", "NEW", "NAME", "A", "D"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // What a whole run leaves on drive A, and what was there before.
    prepare_drives(c.older_result);
    const Files source = snapshot(fixture_.folder('B'));
    const Files old_result = snapshot(fixture_.folder('A'));
    ASSERT_TRUE(finished(unsynced_file_system(), c.arguments));
    const Files new_result = snapshot(fixture_.folder('A'));
    ASSERT_EQ(new_result.size(), 2u);

    bool confirmed = false;
    const CrashScenario scenario{
        .prepare =
            [&] {
              prepare_drives(c.older_result);
              confirmed = false;
            },
        .run = [&](files::FileSystem& fs) { confirmed = finished(fs, c.arguments); },
        .check =
            [&](const CrashPoint&) {
              EXPECT_EQ(snapshot(fixture_.folder('B')), source);
              // The next program that opens the name settles what a replace left.
              fs_ = &unsynced_file_system();
              command({"check", "A:NEW"});
              const Files now = snapshot(fixture_.folder('A'));
              if (confirmed) {
                EXPECT_EQ(now, new_result);
              } else {
                EXPECT_TRUE(now == old_result || now == new_result) << now.size() << " files";
              }
              // And the copy made again finds the name as a whole database or none.
              std::vector<std::string> again = c.arguments;
              if (!now.empty()) again.insert(again.begin() + 1, "--replace");
              EXPECT_EQ(command(again).status, 0);
              EXPECT_EQ(snapshot(fixture_.folder('A')), new_result);
            },
    };
    // The record made, two new files written and synced, the folder synced, the record written
    // and synced, the renames (and the old index removed), the folder synced, the record removed.
    const int changes = crash_at_every_change(scenario);
    EXPECT_GE(changes, 10);
    EXPECT_EQ(power_loss_at_every_change(scenario, {fixture_.folder('A'), fixture_.folder('B')}, 4),
              changes);
  }
}

}  // namespace
}  // namespace testing_support
