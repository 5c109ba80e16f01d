// SPDX-License-Identifier: MIT
#pragma once
// VESPRANO run in-process (tests/support/program_runner.h), for the tests of every program that
// look at what VESPRANO makes of a database.

#include <functional>
#include <vector>

#include "entry/vesprano.h"
#include "tests/support/program_runner.h"

namespace testing_support {

using VespranoRun = ProgramRun<entry::Vesprano>;

// `prepare`, when given, gets the terminal before the run starts.
VespranoRun run_vesprano(const files::Drives& drives, files::FileSystem& fs,
                         handoff::SharedVariables shared, std::vector<console::Key> script,
                         const std::function<void(ScriptedTerminal&)>& prepare = {});

}  // namespace testing_support
