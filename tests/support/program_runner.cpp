#include "tests/support/program_runner.h"

#include <gtest/gtest.h>

namespace testing_support {

VespranoRun run_vesprano(const files::Drives& drives, files::FileSystem& fs,
                         handoff::SharedVariables shared, std::vector<console::Key> script,
                         std::function<void(ScriptedTerminal&, int)> on_wait, bool keep_screens) {
  VespranoRun run;
  run.terminal = std::make_unique<ScriptedTerminal>(std::move(script));
  run.terminal->keep_screens = keep_screens;
  if (on_wait) {
    ScriptedTerminal* terminal = run.terminal.get();
    terminal->on_wait = [terminal, on_wait](int taken) { on_wait(*terminal, taken); };
  }
  run.program = std::make_unique<entry::Vesprano>();
  program::Machine machine;
  machine.terminal = run.terminal.get();
  machine.fs = &fs;
  machine.drives = drives;
  machine.shared = std::move(shared);
  run.outcome = entry::run_vesprano(machine, *run.program);
  // A fault of the program itself fails every test that meets one.
  EXPECT_NE(run.outcome.kind, files::StopKind::kInternalFault) << run.outcome.message;
  return run;
}

}  // namespace testing_support
