// SPDX-License-Identifier: MIT
// The shared variables and starting a program in place of the running one.

#include "program/hand_over.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "errors/failure.h"
#include "files/open_files.h"
#include "tests/support/scripted_terminal.h"

namespace testing_support {
namespace {

// Checks how one program gives way to another: the shared variables come from the environment,
// start_program checks the name and the program file, closes the open files and throws a
// ProgramStop whose outcome names what to run, and replace_process carries that outcome out. Each
// test gets a fresh temporary folder, which is the program folder and contains the folder B that
// both drives point to. Since replace_process gives up the running process, its tests go through
// replace_in_child and judge the child by its exit status and captured output.
class HandoffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the X characters, so the pattern has to be a writable
    // array, not a pointer to a literal.
    char pattern[] = "/tmp/handoff-test-XXXXXX";
    root_ = mkdtemp(pattern);
    std::filesystem::create_directories(root_ / "B");
    console::start_console(rt_.console, terminal_);
    rt_.files.fs = &files::real_file_system();
    rt_.files.drives.folder_a = (root_ / "B").string();
    rt_.files.drives.folder_b = (root_ / "B").string();
    rt_.files.drives.program_folder = root_.string();
  }
  void TearDown() override {
    files::close_all(rt_.files);
    std::filesystem::remove_all(root_);
    // The environment belongs to the whole process, so values left here would carry over into the
    // next test.
    unsetenv(handoff::kDatabaseNameVariable);
    unsetenv(handoff::kOperationModeVariable);
  }

  // Puts an executable file into the program folder. The temporary stream closes at the end of its
  // statement, so the text is complete before the script can be run.
  void write_script(const std::string& name, const std::string& text) {
    std::ofstream(root_ / name) << text;
    std::filesystem::permissions(root_ / name, std::filesystem::perms::owner_all);
  }

  std::string read(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::filesystem::path root_;
  ScriptedTerminal terminal_;
  program::Runtime rt_;
};

TEST_F(HandoffTest, SharedVariablesComeFromTheEnvironment) {
  // The environment the tests are started from may already hold these variables.
  unsetenv(handoff::kDatabaseNameVariable);
  unsetenv(handoff::kOperationModeVariable);
  handoff::SharedVariables absent = handoff::shared_from_environment();
  EXPECT_EQ(absent.database_name, "");
  EXPECT_EQ(absent.operation_mode, 0);

  setenv(handoff::kDatabaseNameVariable, "A:MAIL", 1);
  setenv(handoff::kOperationModeVariable, "2", 1);
  handoff::SharedVariables given = handoff::shared_from_environment();
  EXPECT_EQ(given.database_name, "A:MAIL");
  EXPECT_EQ(given.operation_mode, 2);

  setenv(handoff::kOperationModeVariable, "9E99", 1);  // overflow: no operation
  EXPECT_EQ(handoff::shared_from_environment().operation_mode, 0);
}

TEST_F(HandoffTest, BadProgramNamesAreRefusedWith52) {
  // No program file was created under these names, so getting 52 and not 53 shows that the name is
  // judged before the file is looked for.
  for (const char* name : {"", "../TORVALK", "A:TORVALK", "TORVALK.EXE", "TOOLONGNAME", "X/Y"}) {
    SCOPED_TRACE(name);
    try {
      program::start_program(rt_, {"MAIL", 2}, name);
      ADD_FAILURE() << "started";
    } catch (const errors::Failure& failure) {
      EXPECT_EQ(failure.error_number, 52);
    }
  }
}

TEST_F(HandoffTest, MissingProgramFileRaises53WithFilesStillOpen) {
  files::open_record(rt_.files, 1, "B:MAIL.INX", 10);
  try {
    program::start_program(rt_, {"MAIL", 2}, "TORVALK");
    ADD_FAILURE() << "started";
  } catch (const errors::Failure& failure) {
    EXPECT_EQ(failure.error_number, 53);
  }
  // The program file is checked before anything is closed, so a caller that handles error 53 can
  // go on with its open files.
  EXPECT_TRUE(rt_.files.table[1].has_value());
}

TEST_F(HandoffTest, StartingClosesAllAndNamesTheLowerCaseProgramFile) {
  // The script only has to be found: start_program ends in the thrown stop, and nothing runs it
  // here.
  write_script("torvalk", "#!/bin/sh\n");
  files::open_record(rt_.files, 1, "B:MAIL.INX", 10);
  try {
    program::start_program(rt_, {"MAIL", 2}, "TORVALK");
    ADD_FAILURE() << "returned";
  } catch (const program::ProgramStop& stop) {
    EXPECT_EQ(stop.outcome.kind, program::StopKind::kHandedOver);
    EXPECT_EQ(stop.outcome.program, "torvalk");
    EXPECT_EQ(stop.outcome.program_path, (root_ / "torvalk").string());
    EXPECT_EQ(stop.outcome.database_name, "MAIL");
    EXPECT_EQ(stop.outcome.operation_mode, 2);
  }
  EXPECT_FALSE(rt_.files.table[1].has_value());
  EXPECT_TRUE(rt_.console.screen.cursor_visible);
}

// Runs replace_process in a child; returns its exit status.
int replace_in_child(const program::Outcome& outcome, const std::filesystem::path& output) {
  // A successful replacement does not return, so it takes place in a child and the test process
  // survives to look at the result.
  const pid_t child = fork();
  if (child == 0) {
    // The started program inherits the redirected output. _exit skips the exit handlers and
    // buffers copied from the test process, and 99 differs from the 0 and 1 the tests expect.
    if (!freopen(output.c_str(), "w", stdout)) _exit(99);
    handoff::replace_process(outcome.program, outcome.program_path,
                             {outcome.database_name, outcome.operation_mode});
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal has no exit status; -1 cannot be mistaken for one.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(HandoffTest, TheStartedProgramSeesTheSharedVariables) {
  // For a script with an interpreter line, $0 is the path it was started by, so the output shows
  // the path used as well as both variables. Mode 1 has to arrive as the text "1", without
  // decimals.
  write_script("torvalk",
               "#!/bin/sh\necho \"[$HANDOFF_DATABASE_NAME] [$HANDOFF_OPERATION_MODE] [$0]\"\n");
  program::Outcome outcome;
  outcome.kind = program::StopKind::kHandedOver;
  outcome.program = "torvalk";
  outcome.program_path = (root_ / "torvalk").string();
  outcome.database_name = "MAIL";
  outcome.operation_mode = 1;
  EXPECT_EQ(replace_in_child(outcome, root_ / "out.txt"), 0);
  EXPECT_EQ(read(root_ / "out.txt"), "[MAIL] [1] [" + outcome.program_path + "]\n");
}

TEST_F(HandoffTest, AnUnreadableProgramFileSaysSo) {
  // A file made by a plain stream has no execute permission, so the system refuses to run it and
  // replace_process has to report that from the child.
  std::ofstream(root_ / "broken") << "not a program";
  program::Outcome outcome;
  outcome.program = "broken";
  outcome.program_path = (root_ / "broken").string();  // not executable
  EXPECT_EQ(replace_in_child(outcome, root_ / "out.txt"), 1);
  EXPECT_NE(read(root_ / "out.txt").find("Error in EXE file"), std::string::npos);
}

}  // namespace
}  // namespace testing_support
