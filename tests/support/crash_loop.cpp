// SPDX-License-Identifier: MIT
#include "tests/support/crash_loop.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/file_system_wrapper.h"
#include "tests/support/power_loss_file_system.h"
#include "tests/support/stopping_file_system.h"

namespace testing_support {

namespace {

// Replays a scenario from its starting files, stopping it at one change after another, and hands
// the files left behind to the scenario's checks. A first whole run gives the number of changes n,
// and both loops then go from 1 to n + 1, the last pass being the one that no stop cuts short. The
// work's calls enter through a StoppingFileSystem, in the power-loss loop pass on to a
// PowerLossFileSystem, and end at one shared wrapper over the real files whose two sync calls
// report success without doing anything.
class UnsyncedFileSystem : public FileSystemWrapper {
 public:
  UnsyncedFileSystem() : FileSystemWrapper(files::real_file_system()) {}
  int sync(int) override { return 0; }
  int sync_folder(const std::string&) override { return 0; }
};

// Runs the work to its end or its stop; either way the process is over afterwards.
void run_once(const CrashScenario& scenario, StoppingFileSystem& fs) {
  try {
    scenario.run(fs);
  } catch (const ProcessKilled&) {
  }
  fs.end_process();
}

// Counts the changes of a whole run.
int count_changes(const CrashScenario& scenario) {
  scenario.prepare();
  StoppingFileSystem counting(unsynced_file_system());
  run_once(scenario, counting);
  // No stop_at() was called, so a stop here would mean that the count covers only part of the
  // work.
  EXPECT_FALSE(counting.stopped());
  return counting.changes();
}

std::string describe(const CrashPoint& point) {
  // The unstopped pass has change n + 1: with five changes it is 6, and the text takes one off to
  // report 5.
  std::string text = point.stopped
                         ? "stopped at change " + std::to_string(point.change)
                         : "the whole run (" + std::to_string(point.change - 1) + " changes)";
  if (point.power_lost) {
    text += point.loss_seed == 0 ? ", power lost: the durable state"
                                 : ", power lost: seed " + std::to_string(point.loss_seed);
  }
  return text;
}

}  // namespace

files::FileSystem& unsynced_file_system() {
  static UnsyncedFileSystem unsynced;
  return unsynced;
}

int crash_at_every_change(const CrashScenario& scenario) {
  const int changes = count_changes(scenario);
  for (int k = 1; k <= changes + 1; ++k) {
    scenario.prepare();
    StoppingFileSystem stopping(unsynced_file_system());
    stopping.stop_at(k);
    run_once(scenario, stopping);
    const CrashPoint point{.change = k, .stopped = stopping.stopped()};
    SCOPED_TRACE(describe(point));
    // The same work makes the same changes every time.
    EXPECT_EQ(point.stopped, k <= changes);
    scenario.check(point);
    // HasFailure() looks at the whole test so far, so a failure recorded before the loop also ends
    // it after k = 1.
    if (::testing::Test::HasFailure()) break;
  }
  return changes;
}

int power_loss_at_every_change(const CrashScenario& scenario,
                               const std::vector<std::string>& folders, int seeds) {
  if (const char* asked = std::getenv("POWER_LOSS_SEEDS")) seeds = std::atoi(asked);
  const int changes = count_changes(scenario);
  for (int k = 1; k <= changes + 1; ++k) {
    scenario.prepare();
    PowerLossFileSystem power(unsynced_file_system(), folders);
    StoppingFileSystem stopping(power);
    stopping.stop_at(k);
    run_once(scenario, stopping);
    EXPECT_EQ(stopping.stopped(), k <= changes);
    // Seed 0 is part of the range, so seeds = 3 gives four checks. The work is not run again
    // between them: each image comes from the same `power`.
    for (int seed = 0; seed <= seeds; ++seed) {
      const CrashPoint point{.change = k,
                             .stopped = stopping.stopped(),
                             .power_lost = true,
                             .loss_seed = static_cast<uint32_t>(seed)};
      SCOPED_TRACE(describe(point));
      put_image(power.after_power_loss(point.loss_seed));
      scenario.check(point);
      if (::testing::Test::HasFailure()) return changes;
    }
  }
  return changes;
}

}  // namespace testing_support
