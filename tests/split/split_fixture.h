// SPDX-License-Identifier: MIT
#pragma once
// A temporary machine for whole-program tests of TORVALK: drive folders A and B, a program folder
// with a stand-in VESPRANO, small databases written byte for byte on drive B, and TORVALK runs
// over the real or another file system with scripted keys.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/keys.h"
#include "database/formats.h"
#include "files/file_system.h"
#include "program/outcome.h"
#include "split/torvalk.h"
#include "tests/support/program_fixture.h"
#include "tests/support/program_runner.h"
#include "tests/support/scripted_terminal.h"

namespace testing_support {

using TorvalkRun = ProgramRun<split::Torvalk>;

// Runs TORVALK in-process; `prepare` may set up the terminal (on_wait, keep_screens) first, and
// `block_bytes`, when not 0, is the size of the copy's blocks.
inline TorvalkRun run_torvalk(const files::Drives& drives, files::FileSystem& fs,
                              handoff::SharedVariables shared, std::vector<console::Key> script,
                              const std::function<void(ScriptedTerminal&)>& prepare = {},
                              size_t block_bytes = 0) {
  RunSetup<split::Torvalk> setup{.prepare = prepare};
  if (block_bytes != 0)
    setup.adjust = [block_bytes](split::Torvalk& t) { t.copy.block_bytes = block_bytes; };
  return run_in_process(&split::run_torvalk, drives, fs, std::move(shared), std::move(script),
                        setup);
}

// One record as it stands in a data file.
inline std::string record_bytes(const database::FieldList& header,
                                const std::vector<std::string>& values) {
  return database::build_data_record(header, values);
}

class TorvalkTest : public ProgramTest {
 protected:
  void SetUp() override { install_program("vesprano"); }

  // Every file of `drive` removed: a blank disk.
  void empty_drive(char drive) {
    std::filesystem::remove_all(fixture_.folder(drive));
    std::filesystem::create_directory(fixture_.folder(drive));
  }

  TorvalkRun start(handoff::SharedVariables shared, std::vector<console::Key> script,
                   const std::function<void(ScriptedTerminal&)>& prepare = {}) {
    return run_torvalk(drives_, *fs_, std::move(shared), std::move(script), prepare, block_bytes_);
  }

  size_t block_bytes_ = 0;  // the copy's block size when not 0
};

// The whole screen as "row|text" lines of its non-blank rows, for exact comparisons.
inline std::string shown_rows(const console::Screen& screen) {
  std::string rows;
  for (int row = 1; row <= console::kRows; ++row) {
    const std::string text = trimmed_row(screen, row);
    if (!text.empty()) rows += std::to_string(row) + "|" + text + "\n";
  }
  return rows;
}

}  // namespace testing_support
