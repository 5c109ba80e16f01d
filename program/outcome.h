// SPDX-License-Identifier: MIT
#pragma once
// How a program run ended. Ending the program, handing over and the standard error report all
// unwind to the program's top by throwing ProgramStop; the top returns its Outcome, so a test runs
// a whole program in-process and looks at the result, and main() acts on it (exit or exec).

#include <string>

namespace program {

enum class StopKind {
  kEnded,          // end program: back to the operating system
  kHandedOver,     // start program: `program` is to replace this one
  kErrorReport,    // the standard error report (or a program's own failure report) ended the run
  kBreak,          // Ctrl-Break while a line was read
  kInternalFault,  // a fault of the program itself, not of the user's files
};

struct Outcome {
  StopKind kind = StopKind::kEnded;
  int exit_status = 0;        // process exit status main() uses; non-zero after a failure
  std::string program;        // lower-case program name for kHandedOver ("torvalk")
  std::string program_path;   // the program file that is to be started
  std::string database_name;  // shared variable 1 at the moment of the stop
  float operation_mode = 0;   // shared variable 2 at the moment of the stop
  int error_number = 0;       // for kErrorReport
  int step_number = 0;        // for kErrorReport
  std::string message;        // one line for standard error once the terminal is restored
};

// Thrown to end the run; caught only at the program's top.
struct ProgramStop {
  Outcome outcome;
};

}  // namespace program
