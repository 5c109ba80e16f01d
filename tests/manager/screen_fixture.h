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
#include "tests/support/scripted_terminal.h"

namespace testing_support {

// One run of the screen program: how it stopped, its values and its terminal.
struct KalidorRun {
  program::Outcome outcome;
  std::unique_ptr<manager::Kalidor> program;
  std::unique_ptr<ScriptedTerminal> terminal;
  const console::Screen& screen() const { return program->rt.console.screen; }
};

class ScreenTest : public ManagerTest {
 protected:
  // Runs the screen program with `shared` handed over and the keys of `script` until it stops or
  // the keys run out; `on_wait` is called at each wait for a key, `keep_screens` keeps the screen
  // of every wait.
  KalidorRun start(handoff::SharedVariables shared, std::vector<console::Key> script,
                   std::function<void(ScriptedTerminal&, int)> on_wait = {},
                   bool keep_screens = false) {
    KalidorRun run;
    run.terminal = std::make_unique<ScriptedTerminal>(std::move(script));
    run.terminal->keep_screens = keep_screens;
    if (on_wait) {
      ScriptedTerminal* terminal = run.terminal.get();
      terminal->on_wait = [terminal, on_wait](int taken) { on_wait(*terminal, taken); };
    }
    run.program = std::make_unique<manager::Kalidor>();
    program::Machine machine;
    machine.terminal = run.terminal.get();
    machine.fs = fs_;
    machine.drives = drives_.drives;
    machine.shared = std::move(shared);
    run.outcome = manager::run_kalidor(machine, *run.program);
    // A fault of the program itself fails every test that meets one.
    EXPECT_NE(run.outcome.kind, program::StopKind::kInternalFault) << run.outcome.message;
    return run;
  }

  // A VESPRANO that ends at once, in the program folder, for the hand-overs.
  void install_vesprano() {
    const std::string path = drives_.drives.program_folder + "/vesprano";
    write_bytes(path, "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }

  // B:MAIL of three records.
  void write_mail() {
    write_database("MAIL", mail_header(),
                   {{"SMITH", "LONDON", "1"}, {"JONES", "PARIS", "2"}, {"BROWN", "ROME", "3"}});
  }
};

}  // namespace testing_support
