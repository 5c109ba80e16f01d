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
#include "tests/support/database_bytes.h"
#include "tests/support/drive_fixture.h"
#include "tests/support/scripted_terminal.h"

namespace testing_support {

struct TorvalkRun {
  program::Outcome outcome;
  std::unique_ptr<split::Torvalk> program;  // the values and the screen after the run
  std::unique_ptr<ScriptedTerminal> terminal;

  const console::Screen& screen() const { return program->rt.console.screen; }
};

// Runs TORVALK in-process; `prepare` may set up the terminal (on_wait, keep_screens) first, and
// `block_bytes`, when not 0, is the size of the copy's blocks. A fault of the program itself fails
// every test that meets one.
inline TorvalkRun run_torvalk(const files::Drives& drives, files::FileSystem& fs,
                              handoff::SharedVariables shared, std::vector<console::Key> script,
                              const std::function<void(ScriptedTerminal&)>& prepare = {},
                              size_t block_bytes = 0) {
  TorvalkRun run;
  run.terminal = std::make_unique<ScriptedTerminal>(std::move(script));
  if (prepare) prepare(*run.terminal);
  run.program = std::make_unique<split::Torvalk>();
  if (block_bytes != 0) run.program->block_bytes = block_bytes;
  program::Machine machine;
  machine.terminal = run.terminal.get();
  machine.fs = &fs;
  machine.drives = drives;
  machine.shared = std::move(shared);
  run.outcome = split::run_torvalk(machine, *run.program);
  EXPECT_NE(run.outcome.kind, program::StopKind::kInternalFault) << run.outcome.message;
  return run;
}

// Three fields, R = 41, X = 10.
inline database::FieldList people_header() {
  return database::make_field_list({"NAME", "CITY", "ZIP#"}, {20, 15, 5});
}

// One record as it stands in a data file.
inline std::string record_bytes(const database::FieldList& header,
                                const std::vector<std::string>& values) {
  return database::build_data_record(header, values);
}

class TorvalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    drives_ = fixture_.drives;
    const std::filesystem::path vesprano =
        std::filesystem::path(drives_.program_folder) / "vesprano";
    write_bytes(vesprano.string(), "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(vesprano, std::filesystem::perms::owner_all);
  }

  // Writes NAME.HDR, NAME.INX and NAME.DTA on drive B: the records in data order, the index in
  // the given order of data record numbers (all records in order when empty), end markers after.
  void write_database(const std::string& name, const database::FieldList& header,
                      const std::vector<std::vector<std::string>>& records,
                      std::vector<int> index_order = {}) {
    const testing_support::DatabaseBytes bytes =
        testing_support::database_bytes(header, records, std::move(index_order));
    fixture_.write_file('B', name + ".HDR", bytes.header);
    fixture_.write_file('B', name + ".DTA", bytes.data);
    fixture_.write_file('B', name + ".INX", bytes.index);
  }

  // Every file of `drive` removed: a blank disk.
  void empty_drive(char drive) {
    std::filesystem::remove_all(fixture_.folder(drive));
    std::filesystem::create_directory(fixture_.folder(drive));
  }

  // A small database MAIL of three people.
  void write_mail() {
    write_database(
        "MAIL", people_header(),
        {{"SMITH", "LONDON", "12345"}, {"JONES", "PARIS", "75001"}, {"BROWN", "ROME", "00100"}});
  }

  TorvalkRun start(handoff::SharedVariables shared, std::vector<console::Key> script,
                   const std::function<void(ScriptedTerminal&)>& prepare = {}) {
    return run_torvalk(drives_, *fs_, std::move(shared), std::move(script), prepare, block_bytes_);
  }

  DriveFixture fixture_;
  files::Drives drives_;
  files::FileSystem* fs_ = &files::real_file_system();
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
