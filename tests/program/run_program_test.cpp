// Running a program from its start to its stop: every way a program stops becomes its outcome,
// and a failure outside every numbered step is an internal fault, never a handled failure.

#include "program/run_program.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/failure.h"
#include "files/error_trap.h"
#include "files/open_files.h"
#include "handoff/handoff.h"
#include "tests/support/drive_fixture.h"
#include "tests/support/scripted_terminal.h"

namespace testing_support {
namespace {

using files::StopKind;

class RunProgramTest : public ::testing::Test {
 protected:
  files::Outcome run(const std::function<void(files::Runtime&)>& body) {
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
  files::Runtime rt_;
  handoff::SharedVariables shared_;
};

TEST_F(RunProgramTest, EveryStopBecomesTheOutcome) {
  const struct {
    const char* what;
    std::function<void(files::Runtime&)> body;
    StopKind kind;
    int exit_status;
    std::string message;
  } cases[] = {
      {"the body returns", [](files::Runtime&) {}, StopKind::kEnded, 0, ""},
      {"end program", [](files::Runtime& rt) { files::end_program(rt); }, StopKind::kEnded, 0, ""},
      {"the standard report",
       [](files::Runtime& rt) { files::run_step(rt, 8, [] { console::raise_error(63); }); },
       StopKind::kErrorReport, 1, "Bad record number in line 8"},
      {"Ctrl-Break", [](files::Runtime&) { throw console::Break{}; }, StopKind::kBreak, 1, ""},
      {"the keys ran out", [](files::Runtime& rt) { console::poll_key(rt.console); },
       StopKind::kScriptEnded, 0, ""},
      {"a resume nothing takes", [](files::Runtime&) { throw files::ResumeAt{7}; },
       StopKind::kInternalFault, 70, "tester: internal fault: nowhere to resume at 7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const files::Outcome outcome = run(c.body);
    EXPECT_EQ(outcome.kind, c.kind);
    EXPECT_EQ(outcome.exit_status, c.exit_status);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_EQ(outcome.database_name, "B:MAIL");
    EXPECT_EQ(outcome.operation_mode, 2);
    EXPECT_FALSE(rt_.files.table[1].has_value()) << "a file stays open";
  }
}

TEST_F(RunProgramTest, TheSharedVariablesAtTheStopAreHandedOn) {
  const files::Outcome outcome = run([&](files::Runtime& rt) {
    shared_.database_name = "B:OTHER";
    files::end_program(rt);
  });
  EXPECT_EQ(outcome.database_name, "B:OTHER");
}

// Every step that can fail carries a number, so a failure raised outside all of them is a fault of
// the program: it does not reach the handler as though some step had failed, and it does not end
// quietly in a report of "line 0".
TEST_F(RunProgramTest, AFailureOutsideEveryStepIsAnInternalFault) {
  int handler_calls = 0;
  const files::Outcome outcome = run([&](files::Runtime& rt) {
    files::arm_handler(rt, [&] {
      ++handler_calls;
      return files::Verdict::kRetry;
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
