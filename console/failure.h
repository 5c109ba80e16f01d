#pragma once
// A numbered failure raised by a service (5 "Illegal function call", 53 "File not found", ...).
// Every service of every layer reports its failures by throwing this; the error trap in
// files/error_trap.h catches it at the innermost running step.

namespace console {

struct Failure {
  int error_number;
};

// Throws Failure{error_number}.
[[noreturn]] inline void raise_error(int error_number) {
  throw Failure{error_number};
}

}  // namespace console
