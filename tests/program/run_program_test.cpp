// SPDX-License-Identifier: MIT
// Running a program from its start to its stop: every way a program stops becomes its outcome,
// and a failure outside every numbered step is an internal fault, never a handled failure.

#include "program/run_program.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "errors/failure.h"
#include "files/open_files.h"
#include "handoff/handoff.h"
#include "program/error_trap.h"
#include "tests/support/drive_fixture.h"
#include "tests/support/scripted_terminal.h"

namespace testing_support {
namespace {

using program::StopKind;

class RunProgramTest : public ::testing::Test {
 protected:
  program::Outcome run(const std::function<void(program::Runtime&)>& body) {
    program::Machine machine;
    machine.terminal = &terminal_;
    machine.fs = &files::real_file_system();
    machine.drives = drives_.drives;
    machine.shared = {"B:MAIL", 2};
    shared_ = machine.shared;
    return program::run_program("tester", machine, rt_, shared_, [&] {
      // An open file, to show that every stop closes it.
      files::open_record(rt_.files, 1, "B:MAIL.DTA", 10);
      body(rt_);
    });
  }

  DriveFixture drives_;
  ScriptedTerminal terminal_;
  program::Runtime rt_;
  handoff::SharedVariables shared_;
};

TEST_F(RunProgramTest, EveryStopBecomesTheOutcome) {
  const struct {
    const char* what;
    std::function<void(program::Runtime&)> body;
    StopKind kind;
    int exit_status;
    std::string message;
  } cases[] = {
      {"the body returns", [](program::Runtime&) {}, StopKind::kEnded, 0, ""},
      {"end program", [](program::Runtime& rt) { program::end_program(rt); }, StopKind::kEnded, 0,
       ""},
      {"the standard report",
       [](program::Runtime& rt) { program::run_step(rt, 8, [] { errors::raise_error(63); }); },
       StopKind::kErrorReport, 1, "Bad record number in line 8"},
      {"Ctrl-Break", [](program::Runtime&) { throw console::Break{}; }, StopKind::kBreak, 1, ""},
      {"a resume nothing takes", [](program::Runtime&) { throw program::ResumeAt{7}; },
       StopKind::kInternalFault, 70, "tester: internal fault: nowhere to resume at 7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const program::Outcome outcome = run(c.body);
    EXPECT_EQ(outcome.kind, c.kind);
    EXPECT_EQ(outcome.exit_status, c.exit_status);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_EQ(outcome.database_name, "B:MAIL");
    EXPECT_EQ(outcome.operation_mode, 2);
    EXPECT_FALSE(rt_.files.table[1].has_value()) << "a file stays open";
  }
}

TEST_F(RunProgramTest, AStopOfTheTestsOwnPassesOnToTheTest) {
  // The scripted keys running out is no way for a program to stop: the test that ran it sees it.
  EXPECT_THROW(run([](program::Runtime& rt) { console::poll_key(rt.console); }), KeysRanOut);
}

TEST_F(RunProgramTest, TheSharedVariablesAtTheStopAreHandedOn) {
  const program::Outcome outcome = run([&](program::Runtime& rt) {
    shared_.database_name = "B:OTHER";
    program::end_program(rt);
  });
  EXPECT_EQ(outcome.database_name, "B:OTHER");
}

// Every step that can fail carries a number, so a failure raised outside all of them is a fault of
// the program: it does not reach the handler as though some step had failed, and it does not end
// quietly in a report of "line 0".
TEST_F(RunProgramTest, AFailureOutsideEveryStepIsAnInternalFault) {
  int handler_calls = 0;
  const program::Outcome outcome = run([&](program::Runtime& rt) {
    program::arm_handler(rt, [&] {
      ++handler_calls;
      return program::Verdict::kRetry;
    });
    console::move_cursor(rt.console, 26, 1);  // error 5, in no step
  });
  EXPECT_EQ(handler_calls, 0);
  EXPECT_EQ(outcome.kind, StopKind::kInternalFault);
  EXPECT_EQ(outcome.exit_status, 70);
  EXPECT_EQ(outcome.message, "tester: internal fault: error 5 raised outside every numbered step");
  EXPECT_FALSE(rt_.files.table[1].has_value());
}

}  // namespace
}  // namespace testing_support
