// SPDX-License-Identifier: MIT
#pragma once
// KALIDOR's screen program run in-process with scripted keys, for the tests of its menu and
// dialogues.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "manager/kalidor.h"
#include "tests/manager/manager_fixture.h"
#include "tests/support/program_runner.h"
#include "tests/support/scripted_terminal.h"

namespace testing_support {

using KalidorRun = ProgramRun<manager::Kalidor>;

class ScreenTest : public ManagerTest {
 protected:
  // Runs the screen program with `shared` handed over and the keys of `script` until it stops or
  // the keys run out; `on_wait` is called at each wait for a key, `keep_screens` keeps the screen
  // of every wait.
  KalidorRun start(handoff::SharedVariables shared, std::vector<console::Key> script,
                   std::function<void(ScriptedTerminal&, int)> on_wait = {},
                   bool keep_screens = false) {
    return run_in_process(
        &manager::run_kalidor, drives_, *fs_, std::move(shared), std::move(script),
        RunSetup<manager::Kalidor>{.prepare = [&](ScriptedTerminal& terminal) {
          terminal.keep_screens = keep_screens;
          if (on_wait) {
            terminal.on_wait = [&terminal, on_wait](int taken) { on_wait(terminal, taken); };
          }
        }});
  }

  // B:MAIL of three records.
  void write_mail() {
    write_database("MAIL", people_header(),
                   {{"SMITH", "LONDON", "1"}, {"JONES", "PARIS", "2"}, {"BROWN", "ROME", "3"}});
  }
};

}  // namespace testing_support
