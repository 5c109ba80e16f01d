#include "tests/support/program_runner.h"

#include <gtest/gtest.h>

#include "tests/support/stopping_file_system.h"

namespace testing_support {

VespranoRun run_vesprano(const files::Drives& drives, files::FileSystem& fs,
                         handoff::SharedVariables shared, std::vector<console::Key> script,
                         const std::function<void(ScriptedTerminal&)>& prepare) {
  VespranoRun run;
  run.terminal = std::make_unique<ScriptedTerminal>(std::move(script));
  if (prepare) prepare(*run.terminal);
  run.program = std::make_unique<entry::Vesprano>();
  program::Machine machine;
  machine.terminal = run.terminal.get();
  machine.fs = &fs;
  machine.drives = drives;
  machine.shared = std::move(shared);
  try {
    run.outcome = entry::run_vesprano(machine, *run.program);
  } catch (const ProcessKilled&) {
    run.killed = true;  // as the end of the process: no close, no report, files as they are
    return run;
  }
  // A fault of the program itself fails every test that meets one.
  EXPECT_NE(run.outcome.kind, program::StopKind::kInternalFault) << run.outcome.message;
  return run;
}

}  // namespace testing_support
