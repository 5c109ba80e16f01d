// SPDX-License-Identifier: MIT
// Resume points: where the error recovery continues after a full disk, with the loops nested as
// VESPRANO's main menu and add mode nest them.

#include "program/resume_point.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors/failure.h"
#include "files/errors.h"
#include "program/error_trap.h"
#include "tests/support/scripted_terminal.h"

namespace testing_support {
namespace {

using program::Round;

constexpr int kAfterDiskFull = 1;

// A menu loop that runs add mode, whose form loop saves records; after add mode the end markers
// are written. The handler resumes at kAfterDiskFull on a full disk, as VESPRANO's recovery does.
class ResumePointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console::start_console(rt_.console, terminal_);
    program::arm_handler(rt_, [this]() -> program::Verdict {
      if (program::error_number(rt_) != errors::kDiskFull) return program::Verdict::kNotHandled;
      trace_.push_back("disk full at " + std::to_string(program::step_number(rt_)));
      program::resume_at(rt_, kAfterDiskFull);
    });
  }

  // One numbered step that fails with a full disk when `full` is true.
  void write_step(int step, bool full, const std::string& what) {
    program::run_step(rt_, step, [&] {
      if (full) errors::raise_error(errors::kDiskFull);
    });
    trace_.push_back(what);
  }

  // Runs the menu for `menu_rounds` rounds, each entering add mode; `saves` tells for each form
  // whether its save fills the disk (the form after the last one quits), `markers_full` whether
  // the end markers do.
  void run_menu(int menu_rounds, const std::vector<bool>& saves, bool markers_full) {
    int rounds = 0;
    size_t form = 0;
    program::repeat_with_resume_point(kAfterDiskFull, [&] {
      if (rounds++ == menu_rounds) return Round::kDone;
      trace_.push_back("menu");
      program::repeat_with_resume_point(kAfterDiskFull, [&] {
        trace_.push_back("form");
        if (form == saves.size()) return Round::kDone;  // the user quits add mode
        write_step(10, saves[form++], "saved");
        return Round::kAgain;
      });
      const bool full = markers_full;
      markers_full = false;  // the disk fills once
      write_step(20, full, "end markers");
      return Round::kAgain;
    });
  }

  ScriptedTerminal terminal_;
  program::Runtime rt_;
  std::vector<std::string> trace_;
};

TEST_F(ResumePointTest, AFullDiskLeadsToTheNextFormOrBackToTheMenu) {
  const struct {
    const char* what;
    std::vector<bool> saves;
    bool markers_full;
    std::vector<std::string> trace;
  } cases[] = {
      {"no full disk",
       {false},
       false,
       {"menu", "form", "saved", "form", "end markers", "menu", "form", "end markers"}},
      {"while a record is saved: the next empty form",
       {false, true, false},
       false,
       {"menu", "form", "saved", "form", "disk full at 10", "form", "saved", "form", "end markers",
        "menu", "form", "end markers"}},
      {"while the end markers are written: the menu",
       {},
       true,
       {"menu", "form", "disk full at 20", "menu", "form", "end markers"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    trace_.clear();
    run_menu(2, c.saves, c.markers_full);
    EXPECT_EQ(trace_, c.trace);
    EXPECT_FALSE(rt_.trap.active);
  }
}

TEST_F(ResumePointTest, AnotherTargetPassesEveryResumePoint) {
  int rounds = 0;
  try {
    program::repeat_with_resume_point(kAfterDiskFull, [&] {
      program::repeat_with_resume_point(kAfterDiskFull, [&]() -> Round {
        ++rounds;
        throw program::ResumeAt{kAfterDiskFull + 1};
      });
      return Round::kAgain;
    });
    ADD_FAILURE() << "the loops ended";
  } catch (const program::ResumeAt& resume) {
    EXPECT_EQ(resume.target, kAfterDiskFull + 1);
  }
  EXPECT_EQ(rounds, 1);
}

TEST_F(ResumePointTest, AFailureTheHandlerDoesNotTakeLeavesTheLoop) {
  int rounds = 0;
  try {
    program::repeat_with_resume_point(kAfterDiskFull, [&]() -> Round {
      ++rounds;
      program::run_step(rt_, 30, [] { errors::raise_error(errors::kBadRecordNumber); });
      return Round::kAgain;
    });
  } catch (const program::ProgramStop& stop) {
    EXPECT_EQ(stop.outcome.message, "Bad record number in line 30");
  }
  EXPECT_EQ(rounds, 1);
}

}  // namespace
}  // namespace testing_support
