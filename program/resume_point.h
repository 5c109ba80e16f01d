// SPDX-License-Identifier: MIT
#pragma once
// Resume points: the loops where the error recovery continues after resume_at(rt, target).
//
// A loop the recovery may resume is written as
//     program::repeat_with_resume_point(target, [&] { ...one round...; return Round::kAgain; });
// A resume at `target` ends the round under way and the next round begins; a resume at another
// target passes on to the resume point around this one. So when two loops share a target, the
// innermost one running at the failure takes it. VESPRANO's main menu and its add mode share
// resume::kAfterDiskFull:
//     main menu:  repeat_with_resume_point(resume::kAfterDiskFull, [&] {
//                   draw the menu, read a key, run its operation;
//                   return Round::kAgain;
//                 });
//     add mode:   repeat_with_resume_point(resume::kAfterDiskFull, [&] {
//                   empty form, fields, "Are all fields correct? (Y/N) ", save;
//                   return user_quit ? Round::kDone : Round::kAgain;
//                 });
//                 write_end_markers(v);
// A disk that fills while a record is saved leads to the next empty form (the add-mode loop is
// running); one that fills while the end markers are written on leaving add mode leads back to the
// menu (only the menu loop is running then). A program whose handler never resumes (TORVALK)
// needs none of this.

#include "program/error_trap.h"

namespace program {

// What a round of a resumable loop asks for: another round, or the end of the loop.
enum class Round { kAgain, kDone };

// Runs `round` until it returns Round::kDone; a ResumeAt{target} out of a round starts the next
// round. Any other exception (another target included) passes on.
template <class RoundBody>
void repeat_with_resume_point(int target, RoundBody&& round) {
  for (;;) {
    try {
      if (round() == Round::kDone) return;
    } catch (const program::ResumeAt& resume) {
      if (resume.target != target) throw;
    }
  }
}

}  // namespace program
