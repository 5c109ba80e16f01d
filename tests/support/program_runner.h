// SPDX-License-Identifier: MIT
#pragma once
// Runs a program of the system in-process: a scripted keyboard, the given drive folders and file
// system, the shared variables it is started with. The run ends when the program ends, hands over,
// reports an error, the script runs out (KeysRanOut), or the file system stops it as a kill would
// (ProcessKilled).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "console/keys.h"
#include "files/drives.h"
#include "files/file_system.h"
#include "files/open_files.h"
#include "handoff/handoff.h"
#include "program/outcome.h"
#include "program/run_program.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/stopping_file_system.h"

namespace testing_support {

// One run of `Program` (entry::Vesprano, split::Torvalk, manager::Kalidor).
template <class Program>
struct ProgramRun {
  program::Outcome outcome;   // how the program stopped; unset when the run was killed
  bool killed = false;        // stopped by the file system like a killed process: nothing after ran
  bool script_ended = false;  // the keys ran out: the screen as it was at the last wait for a key
  std::unique_ptr<Program> program;  // the values and the screen after the run
  std::unique_ptr<ScriptedTerminal> terminal;

  const console::Screen& screen() const { return program->rt.console.screen; }
  // How the run ended: the outcome's kind, or kScriptRanOut.
  std::optional<program::StopKind> stop() const {
    if (script_ended) return std::nullopt;
    return outcome.kind;
  }
};

// ProgramRun::stop() of a run whose keys ran out first: for tables of how runs end.
inline constexpr std::optional<program::StopKind> kScriptRanOut = std::nullopt;

// How a run is set up: `prepare` gets the terminal before the run starts (to keep its screens, or
// to change the world when a given key is about to be taken), `adjust` the program's values.
template <class Program>
struct RunSetup {
  std::function<void(ScriptedTerminal&)> prepare = nullptr;
  std::function<void(Program&)> adjust = nullptr;
};

// Runs `run` (the program's run function over its values) on a machine of these drives. A fault of
// the program itself fails every test that meets one.
template <class Program>
ProgramRun<Program> run_in_process(program::Outcome (*run)(const program::Machine&, Program&),
                                   const files::Drives& drives, files::FileSystem& fs,
                                   handoff::SharedVariables shared,
                                   std::vector<console::Key> script,
                                   const RunSetup<Program>& setup = {}) {
  ProgramRun<Program> result;
  result.terminal = std::make_unique<ScriptedTerminal>(std::move(script));
  if (setup.prepare) setup.prepare(*result.terminal);
  result.program = std::make_unique<Program>();
  if (setup.adjust) setup.adjust(*result.program);
  program::Machine machine;
  machine.terminal = result.terminal.get();
  machine.fs = &fs;
  machine.drives = drives;
  machine.shared = std::move(shared);
  try {
    result.outcome = run(machine, *result.program);
  } catch (const ProcessKilled&) {
    result.killed = true;  // as the end of the process: no close, no report, files as they are
    return result;
  } catch (const KeysRanOut&) {
    // The run ends where the script did; its files are closed as a stop closes them.
    files::close_all(result.program->rt.files);
    result.script_ended = true;
    result.outcome.database_name = result.program->shared.database_name;
    result.outcome.operation_mode = result.program->shared.operation_mode;
    return result;
  }
  EXPECT_NE(result.outcome.kind, program::StopKind::kInternalFault) << result.outcome.message;
  return result;
}

}  // namespace testing_support
