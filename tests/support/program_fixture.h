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

  // What a replace of B:NAME by `records` that stopped after its commit point leaves: the new
  // files under their temporary names and the whole record of the renames still to make; the
  // renames of the first `renamed` of data, index and header made already.
  void leave_committed_replace(const std::string& name, const database::FieldList& header,
                               const std::vector<std::vector<std::string>>& records,
                               int renamed = 0) {
    const DatabaseBytes bytes = database_bytes(header, records, {});
    const std::string record = name + ".REPLACING";
    const std::pair<const char*, const std::string*> files[] = {
        {"DTA", &bytes.data}, {"INX", &bytes.index}, {"HDR", &bytes.header}};
    std::string text = "replace 1\n";
    for (const auto& [extension, content] : files) {
      const std::string target = name + "." + extension;
      if (renamed-- > 0) {
        fixture_.write_file('B', target, *content);
      } else {
        fixture_.write_file('B', record + "." + extension, *content);
      }
      text += "rename " + record + "." + extension + " " + target + "\n";
    }
    fixture_.write_file('B', record, text + "end\n");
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
