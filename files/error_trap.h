#pragma once
// Error trapping: one failure handler per program, numbered steps, retry and resume.
//
// Every step that can fail is written as
//     run_step(rt, step::kOpenHeader, [&] { ... });
// with its fixed number from the program's step table. A console::Failure thrown inside the body
// (and std::bad_alloc, as error 7 "Out of memory") goes to the armed handler, which runs inside
// the step (subroutine calls in progress stay in progress) and answers with one of:
//     return Verdict::kRetry;        the handler becomes inactive, the step runs again
//     resume_at(rt, target);         the handler becomes inactive, the program continues at the
//                                    loop that catches ResumeAt{target}
//     return Verdict::kNotHandled;   trapping is switched off: the standard error report
// A handler that goes on to end the program or hand over simply never returns; it stays active,
// so a failure on the way there ends in the standard error report.

#include <functional>
#include <new>

#include "console/console.h"
#include "console/failure.h"
#include "files/errors.h"
#include "files/open_files.h"
#include "files/outcome.h"

namespace files {

enum class Verdict { kRetry, kNotHandled };

struct ErrorTrap {
  std::function<Verdict()> handler;  // empty: no handler armed
  bool active = false;               // a failure is being handled
  int error_number = 0;              // of the last failure
  int step_number = 0;               // of the last failure
};

// The services one running program owns: its console, its open files and its error trap.
struct Runtime {
  console::Console console;
  OpenFiles files;
  ErrorTrap trap;
};

// Thrown by resume_at; caught by the program loop that owns `target` (a program's own constant).
struct ResumeAt {
  int target;
};

// From now on failures go to `handler`. Arming while active keeps the handler active.
void arm_handler(Runtime& rt, std::function<Verdict()> handler);
// Failures stop the program again; while a failure is being handled it is reported at once.
void disarm_handler(Runtime& rt);
bool handler_active(const Runtime& rt);
int error_number(const Runtime& rt);
int step_number(const Runtime& rt);

// Handler only: becomes inactive and continues at the loop that catches ResumeAt{target}.
[[noreturn]] void resume_at(Runtime& rt, int target);

// The standard error report: a line end, the message, " in line ", the step number, a line end;
// then the program ends (end_program) with a non-zero exit status and the message for standard
// error.
[[noreturn]] void standard_error_report(Runtime& rt, int error_number, int step_number);

// End program: a line end, close all, console reset; throws ProgramStop with `outcome`.
[[noreturn]] void end_program(Runtime& rt, files::Outcome outcome = {});

// Passes a failure of step `step` to the handler, or to the standard report when there is none
// or it is active. Returns only when the handler asks for a retry.
void handle_failure(Runtime& rt, int step, const console::Failure& failure);

// Runs one numbered step; see the top of this file.
template <class Body>
auto run_step(Runtime& rt, int step, Body&& body) -> decltype(body()) {
  for (;;) {
    try {
      return body();
    } catch (const console::Failure& failure) {
      handle_failure(rt, step, failure);
    } catch (const std::bad_alloc&) {
      handle_failure(rt, step, console::Failure{error::kOutOfMemory});  // a step out of memory
    }
  }
}

}  // namespace files
