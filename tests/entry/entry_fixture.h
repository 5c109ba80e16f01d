// SPDX-License-Identifier: MIT
#pragma once
// A temporary machine for whole-program tests: drive folders A and B, a program folder, small
// databases written byte for byte, and VESPRANO runs over the real or a fault-injecting file
// system.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "database/formats.h"
#include "entry/startup_menu.h"
#include "files/drives.h"
#include "files/file_system.h"
#include "tests/support/program_fixture.h"
#include "tests/support/vesprano_run.h"

namespace testing_support {

class EntryTest : public ProgramTest {
 protected:
  std::filesystem::path path_b(const std::string& name) const { return fixture_.path('B', name); }

  void write_file(const std::filesystem::path& path, const std::string& bytes) {
    write_bytes(path.string(), bytes);
  }
  std::string read_file(const std::filesystem::path& path) const {
    return read_bytes(path.string());
  }

  VespranoRun start(handoff::SharedVariables shared, std::vector<console::Key> script) {
    return run_vesprano(drives_, *fs_, std::move(shared), std::move(script));
  }

  // As start, with `prepare` given the terminal before the run (to keep its screens, or to change
  // the world when a given key is about to be taken).
  VespranoRun start_prepared(handoff::SharedVariables shared, std::vector<console::Key> script,
                             const std::function<void(ScriptedTerminal&)>& prepare) {
    return run_vesprano(drives_, *fs_, std::move(shared), std::move(script), prepare);
  }

  // Runs VESPRANO's start-up on the database `name` of drive B into `v`, with `terminal` as its
  // terminal (keys added to it later drive the steps a test calls itself).
  void open_program(entry::Vesprano& v, ScriptedTerminal& terminal, const std::string& name) {
    console::start_console(v.rt.console, terminal);
    v.rt.files.fs = fs_;
    v.rt.files.drives = drives_;
    v.shared = handoff::SharedVariables{name, 1};
    entry::start_up(v);
  }

  std::filesystem::path root_ = fixture_.root;  // holds the drive folders and the program folder
};

}  // namespace testing_support
