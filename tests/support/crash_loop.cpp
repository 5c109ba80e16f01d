#include "tests/support/crash_loop.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/power_loss_file_system.h"
#include "tests/support/stopping_file_system.h"

namespace testing_support {

namespace {

class UnsyncedFileSystem : public files::FileSystem {
 public:
  int open(const std::string& folder, const std::string& name, files::OpenHow how,
           int* handle) override {
    return real().open(folder, name, how, handle);
  }
  int read(int handle, uint64_t offset, size_t count, std::string* out) override {
    return real().read(handle, offset, count, out);
  }
  int write(int handle, uint64_t offset, std::string_view data) override {
    return real().write(handle, offset, data);
  }
  int size(int handle, uint64_t* size) override { return real().size(handle, size); }
  int sync(int) override { return 0; }
  int close(int handle) override { return real().close(handle); }
  int list(const std::string& folder, std::vector<std::string>* names) override {
    return real().list(folder, names);
  }
  int kind(const std::string& path, files::FileKind* kind) override {
    return real().kind(path, kind);
  }
  int entry_kind(const std::string& folder, const std::string& name,
                 files::FileKind* kind) override {
    return real().entry_kind(folder, name, kind);
  }
  int remove(const std::string& folder, const std::string& name) override {
    return real().remove(folder, name);
  }
  int lock(int handle, files::LockKind kind, files::LockWait wait) override {
    return real().lock(handle, kind, wait);
  }
  int unlock(int handle) override { return real().unlock(handle); }
  int set_size(int handle, uint64_t size) override { return real().set_size(handle, size); }
  int rename(const std::string& folder, const std::string& from, const std::string& to) override {
    return real().rename(folder, from, to);
  }
  int sync_folder(const std::string&) override { return 0; }

 private:
  static files::FileSystem& real() { return files::real_file_system(); }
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
  EXPECT_FALSE(counting.stopped());
  return counting.changes();
}

std::string describe(const CrashPoint& point) {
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
