#pragma once
// Runs VESPRANO in-process: a scripted keyboard, the given drive folders and file system, the
// shared variables it is started with. The run ends when the program ends, hands over, reports an
// error or the script runs out, or the file system stops it as a kill would (ProcessKilled).

#include <functional>
#include <memory>
#include <vector>

#include "console/keys.h"
#include "entry/vesprano.h"
#include "files/drives.h"
#include "files/file_system.h"
#include "program/outcome.h"
#include "tests/support/scripted_terminal.h"

namespace testing_support {

struct VespranoRun {
  program::Outcome outcome;  // unset when the run was killed
  bool killed = false;       // stopped by the file system like a killed process: nothing after ran
  std::unique_ptr<entry::Vesprano> program;  // the values and the screen after the run
  std::unique_ptr<ScriptedTerminal> terminal;

  const console::Screen& screen() const { return program->rt.console.screen; }
};

// `prepare`, when given, gets the terminal before the run starts (to keep its screens, or to
// change the world when a given key is about to be taken).
VespranoRun run_vesprano(const files::Drives& drives, files::FileSystem& fs,
                         handoff::SharedVariables shared, std::vector<console::Key> script,
                         const std::function<void(ScriptedTerminal&)>& prepare = {});

}  // namespace testing_support
