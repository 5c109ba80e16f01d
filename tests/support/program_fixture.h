// SPDX-License-Identifier: MIT
#pragma once
// The machine of a whole-program test: drive folders A and B and a program folder
// (tests/support/drive_fixture.h), small databases written byte for byte on drive B, and stand-ins
// for the programs a run hands over to. The fixtures of VESPRANO, TORVALK and KALIDOR build on it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "database/field_list.h"
#include "database/formats.h"
#include "files/drives.h"
#include "files/file_system.h"
#include "tests/support/database_bytes.h"
#include "tests/support/drive_fixture.h"

namespace testing_support {

// Three fields, R = 41, X = 10.
inline database::FieldList people_header() {
  return database::make_field_list({"NAME", "CITY", "ZIP#"}, {20, 15, 5});
}

class ProgramTest : public ::testing::Test {
 protected:
  // Writes NAME.HDR, NAME.INX and NAME.DTA on drive B: the records in data order, the index in
  // the given order of data record numbers (all records in order when empty), end markers after.
  void write_database(const std::string& name, const database::FieldList& header,
                      const std::vector<std::vector<std::string>>& records,
                      std::vector<int> index_order = {}) {
    const DatabaseBytes bytes = database_bytes(header, records, std::move(index_order));
    fixture_.write_file('B', name + ".HDR", bytes.header);
    fixture_.write_file('B', name + ".DTA", bytes.data);
    fixture_.write_file('B', name + ".INX", bytes.index);
  }

  // A small database MAIL of three people.
  void write_mail() {
    write_database(
        "MAIL", people_header(),
        {{"SMITH", "LONDON", "12345"}, {"JONES", "PARIS", "75001"}, {"BROWN", "ROME", "00100"}});
  }

  // An executable stand-in for a program in the program folder: it ends at once.
  void install_program(const std::string& file_name) {
    const std::filesystem::path path = std::filesystem::path(drives_.program_folder) / file_name;
    write_bytes(path.string(), "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }

  DriveFixture fixture_;
  files::Drives drives_ = fixture_.drives;
  files::FileSystem* fs_ = &files::real_file_system();
};

}  // namespace testing_support
