// SPDX-License-Identifier: MIT
#pragma once
// A temporary machine for KALIDOR's tests: drive folders, small databases written byte for byte,
// commands run in-process with their exit status and output, and VESPRANO's start-up as the
// judge of whether a database loads.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "database/field_list.h"
#include "database/formats.h"
#include "files/file_system.h"
#include "manager/kalidor.h"
#include "manager/operations/steps.h"
#include "program/error_trap.h"
#include "tests/support/program_fixture.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/vesprano_run.h"

namespace testing_support {

// What one command gave.
struct CommandRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Nine people (NAME, CITY, ZIP# of people_header()) in data order, each name once.
inline const std::vector<std::vector<std::string>>& nine_people() {
  static const std::vector<std::vector<std::string>> people = {
      {"SMITH", "LONDON", "1"}, {"JONES", "PARIS", "2"}, {"BROWN", "ROME", "3"},
      {"WHITE", "OSLO", "4"},   {"GREEN", "BERN", "5"},  {"BLACK", "LIMA", "6"},
      {"GRAY", "KIEV", "7"},    {"KING", "CAIRO", "8"},  {"WOOD", "DELHI", "9"},
  };
  return people;
}
// The order of data record numbers in which an index shows the nine people: no order of a field.
inline const std::vector<int>& nine_people_shown() {
  static const std::vector<int> shown = {5, 3, 1, 9, 2, 4, 8, 6, 7};
  return shown;
}

class ManagerTest : public ProgramTest {
 protected:
  // Runs `kalidor ARGUMENTS` with `input` as standard input.
  CommandRun command(const std::vector<std::string>& arguments, const std::string& input = "") {
    return command_on(*fs_, arguments, input);
  }
  // The same over the file system `fs` (for a command run on a thread of its own beside another).
  CommandRun command_on(files::FileSystem& fs, const std::vector<std::string>& arguments,
                        const std::string& input = "") {
    program::Machine machine;
    machine.fs = &fs;
    machine.drives = drives_;
    machine.arguments = arguments;
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    machine.input = &in;
    machine.output = &out;
    machine.errors = &err;
    CommandRun run;
    run.status = manager::run_command_line(machine);
    run.out = out.str();
    run.err = err.str();
    // A fault of the program itself fails every test that meets one.
    EXPECT_NE(run.status, 70) << run.err;
    return run;
  }

  // Runs an operation over `fs` as the command line runs it: its first failure ends it as
  // program::ResumeAt (the error and step kept in the runtime).
  void run_operation(files::FileSystem& fs,
                     const std::function<void(program::Runtime&)>& operation) {
    program::Runtime rt;
    rt.files.fs = &fs;
    rt.files.drives = drives_;
    program::arm_handler(rt, [&rt]() -> program::Verdict {
      files::close_all(rt.files);
      program::resume_at(rt, manager::resume::kCommandFailed);
    });
    operation(rt);
  }

  // The values of the records of B:NAME in index order, each value without trailing blanks.
  std::vector<std::vector<std::string>> records_of(const std::string& name,
                                                   const database::FieldList& header) {
    const std::string index = fixture_.read_file('B', name + ".INX");
    const std::string data = fixture_.read_file('B', name + ".DTA");
    const int x = header.index_length;
    const int r = header.data_length;
    std::vector<std::vector<std::string>> records;
    for (size_t at = 0; at + x <= index.size() && index[at] != database::kEndMarkerChar; at += x) {
      const int number = static_cast<int>(database::index_entry_record_number(index.substr(at, x)));
      std::vector<std::string> values = database::split_data_record(
          header, std::string_view(data).substr(static_cast<size_t>(number - 1) * r, r));
      for (std::string& value : values) value.erase(value.find_last_not_of(' ') + 1);
      records.push_back(values);
    }
    return records;
  }

  // Whether VESPRANO, handed B:NAME, loads it and reaches its main menu.
  ::testing::AssertionResult vesprano_opens(const std::string& name) {
    VespranoRun run = run_vesprano(drives_, files::real_file_system(),
                                   handoff::SharedVariables{"B:" + name, 1}, {});
    if (run.script_ended && trimmed_row(run.screen(), 1) == std::string(29, ' ') + "MAIN MENU") {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "VESPRANO did not reach its menu:\n"
                                         << screen_dump(run.screen());
  }
};

}  // namespace testing_support
