// SPDX-License-Identifier: MIT
#pragma once
// The error vocabulary of a running program, in one place. Failures are the numbered
// errors::Failure of errors/failure.h, raised by the services; a failed file-system call becomes
// one at the file-system seam, files::check_disk and files::check_open (files/errors.h), which keep
// the call's errno value beside the error number. What a program does with them:
//
// - The step. Every place that can fail is written as
//       run_step(rt, step::kOpenHeader, [&] { ... });
//   with its fixed number from the program's step table. A Failure thrown inside the body (and
//   std::bad_alloc, as kOutOfMemory) goes to the armed handler, which runs inside the step
//   (subroutine calls in progress stay in progress) and answers with one of:
//       return Verdict::kRetry;        the handler becomes inactive, the step runs again
//       resume_at(rt, target);         the handler becomes inactive, the program continues at the
//                                      loop that catches ResumeAt{target} (program/resume_point.h)
//       return Verdict::kNotHandled;   trapping is switched off: the standard error report
//   A handler that goes on to end the program or hand over simply never returns; it stays active,
//   so a failure on the way there ends in the standard error report.
// - The probe. A place that only tests whether something can be done, and goes on either way,
//   asks step_failed(body): true when the body raised a failure, which then reaches no handler.
// - The undo guard. Work that must be taken back when a later step fails runs inside
//   undo_on_failure(body, undo): when a failure of the body resumes elsewhere, `undo` runs first.
// - The hand-over. hand_over(rt, shared, "VESPRANO", step) starts another program in place of
//   this one and never returns (program/hand_over.h).
// - The stop. end_program and the standard error report unwind to the program's top as a
//   ProgramStop (program/outcome.h); nothing else may catch it.

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "console/console.h"
#include "errors/failure.h"
#include "files/open_files.h"
#include "program/outcome.h"

namespace program {

enum class Verdict { kRetry, kNotHandled };

struct ErrorTrap {
  std::function<Verdict()> handler;  // empty: no handler armed
  bool active = false;               // a failure is being handled
  int error_number = 0;              // of the last failure
  int os_error = 0;                  // of the last failure: its errno value, 0 when none
  int step_number = 0;               // of the last failure
};

// The services one running program owns: its console, its open files and its error trap.
struct Runtime {
  console::Console console;
  files::OpenFiles files;
  ErrorTrap trap;
  std::vector<std::string> notes;  // what the program is still to tell the user, one line each
};

// Thrown by resume_at; caught by the program loop that owns `target` (a program's own constant).
struct ResumeAt {
  int target;
};

// From now on failures go to `handler`. Arming while active keeps the handler active.
void arm_handler(Runtime& rt, std::function<Verdict()> handler);
int error_number(const Runtime& rt);
int step_number(const Runtime& rt);
// The errno value of the last failure (0 when the system itself refused, not the file system).
int os_error(const Runtime& rt);

// Handler only: becomes inactive and continues at the loop that catches ResumeAt{target}.
[[noreturn]] void resume_at(Runtime& rt, int target);

// The standard error report: a line end, the message, " in line ", the step number, a line end;
// then the program ends (end_program) with a non-zero exit status and the message for standard
// error.
[[noreturn]] void standard_error_report(Runtime& rt, int error_number, int step_number);

// End program: a line end, close all, console reset; throws ProgramStop with `outcome`.
[[noreturn]] void end_program(Runtime& rt, Outcome outcome = {});

// Passes a failure of step `step` to the handler, or to the standard report when there is none
// or it is active. Returns only when the handler asks for a retry.
void handle_failure(Runtime& rt, int step, const errors::Failure& failure);

// Runs one numbered step; see the top of this file.
template <class Body>
auto run_step(Runtime& rt, int step, Body&& body) -> decltype(body()) {
  for (;;) {
    try {
      return body();
    } catch (const errors::Failure& failure) {
      handle_failure(rt, step, failure);
    } catch (const std::bad_alloc&) {
      handle_failure(rt, step, errors::Failure{errors::kOutOfMemory});  // a step out of memory
    }
  }
}

// The probe: runs `body` and tells whether it raised a failure (a Failure, or std::bad_alloc).
// The failure goes to no handler and is not reported; everything else passes on.
template <class Body>
bool step_failed(Body&& body) {
  try {
    body();
    return false;
  } catch (const errors::Failure&) {
    return true;
  } catch (const std::bad_alloc&) {
    return true;
  }
}

// The undo guard: runs `body`; when a failure inside it was handled by resuming elsewhere
// (ResumeAt), runs `undo` first and lets the resume go on. `undo` must not raise failures: it is
// tidying up after one that is reported already. A stop of the program passes without it, as a
// kill would leave the files.
template <class Body, class Undo>
void undo_on_failure(Body&& body, Undo&& undo) {
  try {
    body();
  } catch (const ResumeAt&) {
    undo();
    throw;
  }
}

}  // namespace program
