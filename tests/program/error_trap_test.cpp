// SPDX-License-Identifier: MIT
// The error trap: numbered steps, the armed handler, retry, resume and the standard report.

#include "program/error_trap.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "errors/failure.h"
#include "files/errors.h"
#include "tests/support/scripted_terminal.h"

namespace testing_support {
namespace {

using program::Verdict;

// Each test gets its own runtime, so an armed handler or the numbers of a failure never carry over
// into the next test.
class ErrorTrapTest : public ::testing::Test {
 protected:
  void SetUp() override { console::start_console(rt_.console, terminal_); }

  // Runs `body` and returns how the program stopped (kEnded when it did not stop).
  program::Outcome stopped_by(const std::function<void()>& body) {
    // Only a program stop is turned into a result. A ResumeAt or another exception passes through
    // and fails the test that did not expect it.
    try {
      body();
    } catch (const program::ProgramStop& stop) {
      return stop.outcome;
    }
    return program::Outcome{};
  }

  bool screen_shows(const std::string& text) const {
    // Screen rows count from 1. The whole trimmed row must equal the text, so a report with
    // anything else on its row does not match.
    for (int row = 1; row <= console::kRows; ++row) {
      if (trimmed_row(rt_.console.screen, row) == text) return true;
    }
    return false;
  }

  // Declared before the runtime, so the terminal is destroyed after the console that was started
  // on it.
  ScriptedTerminal terminal_;
  program::Runtime rt_;
};

TEST_F(ErrorTrapTest, WithoutHandlerAFailureEndsInTheStandardReport) {
  struct Case {
    int error;
    std::string report;
  };
  // Number 99 has no message of its own and takes the fallback text, but the step number is still
  // added after it.
  const std::vector<Case> cases = {
      {61, "Disk full in line 7"},
      {53, "File not found in line 7"},
      {5, "Illegal function call in line 7"},
      {99, "Unprintable error in line 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    program::Outcome outcome =
        stopped_by([&] { program::run_step(rt_, 7, [&] { errors::raise_error(c.error); }); });
    EXPECT_EQ(outcome.kind, program::StopKind::kErrorReport);
    EXPECT_EQ(outcome.error_number, c.error);
    EXPECT_EQ(outcome.step_number, 7);
    EXPECT_EQ(outcome.message, c.report);
    EXPECT_NE(outcome.exit_status, 0);
    EXPECT_TRUE(screen_shows(c.report)) << screen_dump(rt_.console.screen);
  }
}

TEST_F(ErrorTrapTest, RetryRunsTheFailedStepAgainFromItsStart) {
  int attempts = 0;
  std::vector<std::pair<int, int>> seen;  // error and step numbers the handler saw
  program::arm_handler(rt_, [&] {
    seen.push_back({program::error_number(rt_), program::step_number(rt_)});
    // The trap is marked active for as long as the handler runs; this mark is what keeps a second
    // failure from calling it again.
    EXPECT_TRUE(rt_.trap.active);
    return Verdict::kRetry;
  });
  // The step passes on the value its body returns. Attempts 1 and 2 raise error 71 and attempt 3
  // returns 42, so the handler is called twice.
  const int result = program::run_step(rt_, 12, [&] {
    if (++attempts < 3) errors::raise_error(71);
    return 42;
  });
  EXPECT_EQ(result, 42);
  EXPECT_EQ(attempts, 3);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{71, 12}, {71, 12}}));
  EXPECT_FALSE(rt_.trap.active);
}

// Running out of memory inside a step is that step's failure 7, never a fault of the program.
TEST_F(ErrorTrapTest, OutOfMemoryInAStepIsError7) {
  program::Outcome outcome =
      stopped_by([&] { program::run_step(rt_, 14, [] { throw std::bad_alloc(); }); });
  EXPECT_EQ(outcome.kind, program::StopKind::kErrorReport);
  EXPECT_EQ(outcome.error_number, 7);
  EXPECT_EQ(outcome.step_number, 14);
  EXPECT_EQ(outcome.message, "Out of memory in line 14");
  EXPECT_TRUE(screen_shows("Out of memory in line 14"));

  // A second runtime, because the first has already stopped with a report. Its console is not
  // started: the handler retries the step, so no report is written.
  program::Runtime handled;
  std::pair<int, int> seen;
  program::arm_handler(handled, [&] {
    seen = {program::error_number(handled), program::step_number(handled)};
    return Verdict::kRetry;
  });
  bool failed = false;
  const int result = program::run_step(handled, 15, [&] {
    if (!failed) {
      failed = true;
      throw std::bad_array_new_length();  // a kind of std::bad_alloc
    }
    return 42;
  });
  EXPECT_EQ(result, 42);
  EXPECT_EQ(seen, std::make_pair(7, 15));
}

// The failure is dealt with inside step 2, before it can reach step 1. The retry therefore repeats
// only the inner body: two inner attempts, one outer.
TEST_F(ErrorTrapTest, TheInnermostRunningStepIsTheFailingOne) {
  int inner_attempts = 0;
  int outer_attempts = 0;
  program::arm_handler(rt_, [&] { return Verdict::kRetry; });
  program::run_step(rt_, 1, [&] {
    ++outer_attempts;
    program::run_step(rt_, 2, [&] {
      if (++inner_attempts == 1) errors::raise_error(71);
    });
  });
  EXPECT_EQ(outer_attempts, 1);
  EXPECT_EQ(inner_attempts, 2);
  // The number of the failing step can still be read after both steps have finished.
  EXPECT_EQ(program::step_number(rt_), 2);
}

// A handler that declines leads to the same report as having no handler at all.
TEST_F(ErrorTrapTest, NotHandledEndsInTheReportOfTheFailure) {
  program::arm_handler(rt_, [&] { return Verdict::kNotHandled; });
  program::Outcome outcome =
      stopped_by([&] { program::run_step(rt_, 30, [&] { errors::raise_error(63); }); });
  EXPECT_EQ(outcome.message, "Bad record number in line 30");
}

TEST_F(ErrorTrapTest, AFailureWhileTheHandlerRunsIsNotTrappedAgain) {
  int handler_calls = 0;
  program::arm_handler(rt_, [&] {
    ++handler_calls;
    // Step 41 fails while the trap is active, so the program stops here and the retry below is not
    // reached. The report names this failure, error 53 in step 41, and not error 62 in step 40
    // that called the handler.
    program::run_step(rt_, 41, [&] { errors::raise_error(53); });  // e.g. a missing program
    return Verdict::kRetry;
  });
  program::Outcome outcome =
      stopped_by([&] { program::run_step(rt_, 40, [&] { errors::raise_error(62); }); });
  EXPECT_EQ(handler_calls, 1);
  EXPECT_EQ(outcome.message, "File not found in line 41");
}

TEST_F(ErrorTrapTest, ResumeContinuesElsewhereAndTrapsTheNextFailure) {
  int handler_calls = 0;
  // The return type is written out because the body has no return statement: resume_at leaves by
  // throwing ResumeAt.
  program::arm_handler(rt_, [&]() -> Verdict {
    ++handler_calls;
    program::resume_at(rt_, 5);
  });
  // The second round shows that leaving the handler by an exception also clears the active mark.
  // If it stayed set, the next failure would end in a report and the handler count would stay at
  // 1.
  for (int round = 1; round <= 2; ++round) {
    int target = 0;
    try {
      program::run_step(rt_, 3, [&] { errors::raise_error(61); });
    } catch (const program::ResumeAt& resume) {
      target = resume.target;
    }
    EXPECT_EQ(target, 5);
    EXPECT_FALSE(rt_.trap.active);
    EXPECT_EQ(handler_calls, round);
  }
}

TEST_F(ErrorTrapTest, HandlerMayArmAnotherHandlerWhileItRuns) {
  int second_calls = 0;
  program::arm_handler(rt_, [&] {
    // The new handler takes effect from the next failure, while the verdict of the running one
    // still counts. Failure 1 goes to the outer handler, failure 2 to the inner one, and attempt 3
    // succeeds.
    program::arm_handler(rt_, [&] {
      ++second_calls;
      return Verdict::kRetry;
    });
    return Verdict::kRetry;
  });
  int attempts = 0;
  program::run_step(rt_, 1, [&] {
    if (++attempts <= 2) errors::raise_error(71);
  });
  EXPECT_EQ(attempts, 3);
  EXPECT_EQ(second_calls, 1);
}

TEST_F(ErrorTrapTest, TheHandlerSeesTheErrnoValueOfTheFailure) {
  // Starts at -1, which is no errno value, so a handler that was not called cannot pass for one
  // that saw an error.
  int seen = -1;
  program::arm_handler(rt_, [&] {
    seen = program::os_error(rt_);
    return Verdict::kRetry;
  });
  int attempts = 0;
  program::run_step(rt_, 1, [&] {
    // The second argument carries the errno value beside the error number; the handler reads the
    // two separately.
    if (++attempts == 1) errors::raise_error(61, ENOSPC);
  });
  EXPECT_EQ(seen, ENOSPC);
  EXPECT_EQ(program::error_number(rt_), 61);
}

TEST_F(ErrorTrapTest, TheProbeTellsAFailureWithoutTheHandlerOrAReport) {
  int handled = 0;
  program::arm_handler(rt_, [&] {
    ++handled;
    return Verdict::kNotHandled;
  });
  // The probe is given no runtime, so it has no handler to call and no screen to report on; its
  // result is the only sign of the failure.
  EXPECT_TRUE(program::step_failed([] { errors::raise_error(53); }));
  EXPECT_TRUE(program::step_failed([] { throw std::bad_alloc(); }));
  EXPECT_FALSE(program::step_failed([] {}));
  EXPECT_EQ(handled, 0);
  EXPECT_FALSE(rt_.trap.active);
  // What is no failure passes on.
  EXPECT_THROW(program::step_failed([] { throw program::ResumeAt{3}; }), program::ResumeAt);
}

TEST_F(ErrorTrapTest, TheUndoRunsOnlyWhenAFailureResumesElsewhere) {
  program::arm_handler(rt_, [&]() -> Verdict { program::resume_at(rt_, 9); });
  struct Case {
    const char* what;
    std::function<void()> body;
    bool undone;
  };
  const std::vector<Case> cases = {
      {"done", [] {}, false},
      {"a failure resumed", [&] { program::run_step(rt_, 4, [] { errors::raise_error(61); }); },
       true},
      // The program stopping (a kill, the standard report) leaves things as they are.
      {"the program stopped", [&] { program::end_program(rt_); }, false},
  };
  // The flag is set afresh for each case, so an undo in one cannot hide a missing undo in the
  // next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool undone = false;
    try {
      program::undo_on_failure(c.body, [&] { undone = true; });
    } catch (const program::ResumeAt& resume) {
      // The resume goes on to the caller with its target unchanged once the undo has run.
      EXPECT_EQ(resume.target, 9);
    } catch (const program::ProgramStop&) {
    }
    EXPECT_EQ(undone, c.undone);
  }
}

TEST(ErrorMessages, TableAndFallback) {
  EXPECT_EQ(errors::error_message(62), "Input past end");
  EXPECT_EQ(errors::error_message(71), "Disk not Ready");
  // Number 50 has its own text while its neighbour 51 has none, so the fallback must also cover
  // gaps inside the table and not just numbers beyond its ends.
  EXPECT_NE(errors::error_message(50), "Unprintable error");
  EXPECT_EQ(errors::error_message(0), "Unprintable error");
  EXPECT_EQ(errors::error_message(51), "Unprintable error");
}

}  // namespace
}  // namespace testing_support
