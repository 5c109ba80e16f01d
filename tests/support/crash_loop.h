// SPDX-License-Identifier: MIT
#pragma once
// The crash and power-loss loops: one write path run again and again, stopped at every change in
// turn as a kill would stop it (tests/support/stopping_file_system.h), and after each stop checked
// with the program's own loader. The power-loss loop also drops, at each stop, what was not yet
// durable (tests/support/power_loss_file_system.h) before it checks.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "files/file_system.h"

namespace testing_support {

// Where a run was stopped, for the checks and their messages.
struct CrashPoint {
  int change = 0;           // the change the run was stopped at (1, 2, ...)
  bool stopped = false;     // false: the run went through every change
  bool power_lost = false;  // the files are what a power loss left of them
  uint32_t loss_seed = 0;   // 0: only what was durable; else the seed of the random rest
};

// One write path under test.
struct CrashScenario {
  // Puts the starting files in place before every run; also forgets what an earlier run noted.
  std::function<void()> prepare;
  // The work, over `fs` (which the loop provides). A stop unwinds it with ProcessKilled; the loop
  // catches that when the work does not.
  std::function<void(files::FileSystem& fs)> run;
  // The checks after a run, on the files the stop (and the power loss) left.
  std::function<void(const CrashPoint& point)> check;
};

// The real file system with syncs that return at once: the loops run the same work hundreds of
// times, and what a sync makes durable is what the power-loss model says, not the disk. The
// loops run the work over it; checks that run programs again may use it too.
files::FileSystem& unsynced_file_system();

// Runs the scenario once whole to count its changes n, then for k = 1 .. n stops it at change k,
// and once more lets it go through; each run followed by the checks. Stops at the first run whose
// checks fail. Returns n.
int crash_at_every_change(const CrashScenario& scenario);

// The same, with a power loss at each stop and after the whole run: the checks run on the files
// of `folders` as the durable state alone left them, then as each of `seeds` random states beyond
// it (seeds 1 .. seeds) left them; the environment variable POWER_LOSS_SEEDS, when set, gives the
// number of seeds instead (scripts/crash_loops.sh runs long loops that way). Returns n.
int power_loss_at_every_change(const CrashScenario& scenario,
                               const std::vector<std::string>& folders, int seeds);

}  // namespace testing_support
