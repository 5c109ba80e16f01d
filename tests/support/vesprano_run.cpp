// SPDX-License-Identifier: MIT
#include "tests/support/vesprano_run.h"

#include <utility>

namespace testing_support {

// Runs entry::run_vesprano through run_in_process, moving the shared variables and the key script
// into it and passing `prepare`, which may be empty, in the run's setup.
VespranoRun run_vesprano(const files::Drives& drives, files::FileSystem& fs,
                         handoff::SharedVariables shared, std::vector<console::Key> script,
                         const std::function<void(ScriptedTerminal&)>& prepare) {
  return run_in_process(&entry::run_vesprano, drives, fs, std::move(shared), std::move(script),
                        RunSetup<entry::Vesprano>{.prepare = prepare});
}

}  // namespace testing_support
