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
#include "entry/procedures.h"
#include "files/drives.h"
#include "files/file_system.h"
#include "tests/support/database_bytes.h"
#include "tests/support/drive_fixture.h"
#include "tests/support/program_runner.h"

namespace testing_support {

// Three fields, R = 41, X = 10.
inline database::FieldList people_header() {
  return database::make_field_list({"NAME", "CITY", "ZIP#"}, {20, 15, 5});
}

class EntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fixture_.root;
    drives_ = fixture_.drives;
  }

  std::filesystem::path path_b(const std::string& name) const { return fixture_.path('B', name); }

  void write_file(const std::filesystem::path& path, const std::string& bytes) {
    write_bytes(path.string(), bytes);
  }
  std::string read_file(const std::filesystem::path& path) const {
    return read_bytes(path.string());
  }

  // Writes NAME.HDR, NAME.INX and NAME.DTA on drive B: the records in data order, the index in
  // the given order of data record numbers (all records in order when empty), end markers after.
  void write_database(const std::string& name, const database::FieldList& header,
                      const std::vector<std::vector<std::string>>& records,
                      std::vector<int> index_order = {}) {
    const testing_support::DatabaseBytes bytes =
        testing_support::database_bytes(header, records, std::move(index_order));
    write_file(path_b(name + ".HDR"), bytes.header);
    write_file(path_b(name + ".DTA"), bytes.data);
    write_file(path_b(name + ".INX"), bytes.index);
  }

  // A small database MAIL of three people.
  void write_mail() {
    write_database(
        "MAIL", people_header(),
        {{"SMITH", "LONDON", "12345"}, {"JONES", "PARIS", "75001"}, {"BROWN", "ROME", "00100"}});
  }

  // An executable stand-in for a program in the program folder.
  void install_program(const std::string& file_name) {
    const std::filesystem::path path = std::filesystem::path(drives_.program_folder) / file_name;
    write_file(path, "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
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

  DriveFixture fixture_;
  std::filesystem::path root_;  // holds the drive folders and the program folder
  files::Drives drives_;
  files::FileSystem* fs_ = &files::real_file_system();
};

}  // namespace testing_support
