#pragma once
// Runs VESPRANO in-process: a scripted keyboard, the given drive folders and file system, the
// shared variables it is started with. The run ends when the program ends, hands over, reports an
// error or the script runs out.

#include <functional>
#include <memory>
#include <vector>

#include "console/keys.h"
#include "entry/vesprano.h"
#include "files/drives.h"
#include "files/file_system.h"
#include "files/outcome.h"
#include "tests/support/scripted_terminal.h"

namespace testing_support {

struct VespranoRun {
  files::Outcome outcome;
  std::unique_ptr<entry::Vesprano> program;  // the values and the screen after the run
  std::unique_ptr<ScriptedTerminal> terminal;

  const console::Screen& screen() const { return program->rt.console.screen; }
};

// `on_wait`, when given, is called at each wait for a key with the terminal and the keys taken;
// `keep_screens` keeps the screen of every wait.
VespranoRun run_vesprano(const files::Drives& drives, files::FileSystem& fs,
                         handoff::SharedVariables shared, std::vector<console::Key> script,
                         std::function<void(ScriptedTerminal&, int)> on_wait = {},
                         bool keep_screens = false);

}  // namespace testing_support
