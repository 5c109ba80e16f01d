// SPDX-License-Identifier: MIT
// TORVALK's purge and split stopped at every change, as a kill stops a program and as a power
// loss stops the machine: the source on drive B is never changed, once the finish message was
// shown the new database on drive A is there whole, even after a power loss, and a copy killed
// before it leaves whole records of the new data file and nothing after them.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/keys.h"
#include "tests/split/split_fixture.h"
#include "tests/support/crash_loop.h"
#include "tests/support/faulty_file_system.h"

namespace testing_support {
namespace {

using testing_support::keys;
using Files = std::vector<std::pair<std::string, std::string>>;

// Five people; the second and the fourth are deleted.
const std::vector<std::vector<std::string>> kPeople = {{"ADAMS", "BOSTON", "1"},
                                                       {std::string(20, '/'), "GONE", "2"},
                                                       {"CLARK", "DENVER", "3"},
                                                       {std::string(20, '/'), "GONE TOO", "4"},
                                                       {"EVANS", "FRESNO", "5"}};

class TorvalkCrashTest : public TorvalkTest {
 protected:
  // Drive B holds MAIL; drive A is blank or holds an older database NEW that is replaced.
  void prepare_drives(bool replacing) {
    empty_drive('A');
    write_database("MAIL", people_header(), kPeople, {5, 4, 3, 2, 1});
    if (replacing) {
      fixture_.write_file('A', "NEW.HDR", "OLD\r\n40\r\n");
      fixture_.write_file('A', "NEW.DTA", std::string(50 * 41, 'O'));
      fixture_.write_file('A', "NEW.INX", std::string(30 * 44, 'I'));
    }
    finished_ = false;
  }

  // Runs TORVALK over `fs` with `script`; notes whether the finish message was shown.
  void run(files::FileSystem& fs, handoff::SharedVariables shared,
           const std::vector<console::Key>& script) {
    run_torvalk(drives_, fs, std::move(shared), script, [this](ScriptedTerminal& terminal) {
      terminal.keep_screens = true;
      terminal.on_wait = [this, &terminal](int) {
        const console::Screen& shown = terminal.screens_at_wait.back();
        for (int row = 1; row <= console::kRows; ++row) {
          if (trimmed_row(shown, row).rfind("FINISHED ", 0) == 0) finished_ = true;
        }
      };
    });
  }

  bool finished_ = false;
};

TEST_F(TorvalkCrashTest, TheSourceStaysAndAFinishedCopyIsWholeWhereverItStops) {
  const struct {
    const char* what;
    float mode;
    bool replacing;
    std::vector<console::Key> script;
  } cases[] = {
      {"purge", 2, false, keys({"x", "NEW", "Enter", "x"})},
      {"purge over an older database", 2, true, keys({"x", "NEW", "Enter", "y", "Enter", "x"})},
      {"split", 1, false,
       keys({"x", "NEW", "Enter", "NAME", "Enter", "A", "Enter", "D", "Enter", "x"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const handoff::SharedVariables shared{"MAIL", c.mode};
    // What a whole run leaves on drive A.
    prepare_drives(c.replacing);
    const Files source = snapshot(fixture_.folder('B'));
    const Files old_result = snapshot(fixture_.folder('A'));
    run(unsynced_file_system(), shared, c.script);
    ASSERT_TRUE(finished_);
    const Files result = snapshot(fixture_.folder('A'));
    ASSERT_NE(result, old_result);
    const std::string new_data = fixture_.read_file('A', "NEW.DTA");
    const std::string old_data = c.replacing ? std::string(50 * 41, 'O') : "";

    const CrashScenario scenario{
        .prepare = [&] { prepare_drives(c.replacing); },
        .run = [&](files::FileSystem& fs) { run(fs, shared, c.script); },
        .check =
            [&](const CrashPoint& point) {
              EXPECT_EQ(snapshot(fixture_.folder('B')), source);
              const Files now = snapshot(fixture_.folder('A'));
              if (finished_) {
                EXPECT_EQ(now, result);
              } else if (fixture_.file_exists('A', "NEW.INX")) {
                // An index of the new name still stands: it must still have its own database.
                EXPECT_EQ(now, old_result);
              } else if (!point.power_lost && fixture_.file_exists('A', "NEW.DTA")) {
                // The old data file, or the new one as far as it got, in whole records.
                const std::string data = fixture_.read_file('A', "NEW.DTA");
                if (data != old_data) {
                  EXPECT_EQ(data.size() % 41, 0u);
                  EXPECT_EQ(data, new_data.substr(0, data.size()));
                }
              }
            },
    };
    const int changes = crash_at_every_change(scenario);
    EXPECT_GE(changes, 6);  // the new data file and header: written, synced; drive A synced
    EXPECT_EQ(power_loss_at_every_change(scenario, {fixture_.folder('A'), fixture_.folder('B')}, 4),
              changes);
  }
}

// A drive A that fills up half way through the block of records: the records that fit are written
// one by one after the block failed. Stopped anywhere on that way, the new data file holds whole
// records of the copy in order and nothing after them, never part of a record nor an end marker;
// there is no new header, and the source stays. A power loss keeps no more than that promise:
// nothing of this run was confirmed.
TEST_F(TorvalkCrashTest, AFullDriveAStoppedAnywhereHoldsOnlyWholeRecords) {
  std::vector<std::vector<std::string>> people;
  for (int k = 1; k <= 12; ++k) {
    people.push_back({k % 5 == 0 ? std::string(20, '/') : "PERSON " + std::to_string(k), "TOWN",
                      std::to_string(k)});
  }
  std::string copied;  // the records of a copy with room enough, in order
  for (const auto& values : people) {
    if (values[0][0] != '/') copied += record_bytes(people_header(), values);
  }
  // Room for 256 bytes: six records of 41 (246 bytes), the seventh does not fit.
  constexpr uint64_t kRoom = 256;
  const size_t kept_when_whole = 6 * 41;
  const CrashScenario scenario{
      .prepare =
          [&] {
            empty_drive('A');
            write_database("MAIL", people_header(), people);
            finished_ = false;
          },
      .run =
          [&](files::FileSystem& fs) {
            files::FaultyFileSystem full(fs);
            full.fill_up_at(kRoom, files::Fault::kDiskFull);
            run(full, {"MAIL", 2}, keys({"x", "NEW", "Enter", "x"}));
          },
      .check =
          [&](const CrashPoint& point) {
            EXPECT_FALSE(finished_);
            EXPECT_FALSE(fixture_.file_exists('A', "NEW.HDR"));
            if (point.power_lost || !fixture_.file_exists('A', "NEW.DTA")) return;
            const std::string now = fixture_.read_file('A', "NEW.DTA");
            EXPECT_EQ(now.size() % 41, 0u) << "part of a record, or zeros after the last";
            EXPECT_EQ(now, copied.substr(0, now.size()));
            if (!point.stopped) {
              EXPECT_EQ(now.size(), kept_when_whole);
            }
          },
  };
  const int changes = crash_at_every_change(scenario);
  // The index removed, the drive synced, the new data file opened once, the block, records one by
  // one.
  EXPECT_GE(changes, 7);
  EXPECT_EQ(power_loss_at_every_change(scenario, {fixture_.folder('A'), fixture_.folder('B')}, 4),
            changes);
}

}  // namespace
}  // namespace testing_support
