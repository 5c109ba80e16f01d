// SPDX-License-Identifier: MIT
#pragma once
// Starting another program of the system in place of the running one.

#include <string_view>

#include "handoff/handoff.h"
#include "program/error_trap.h"

namespace program {

// Start program: checks the name (kBadFileNumber), finds the lower-case program file in the
// program folder (kFileNotFound, raised in the running program with its files still open); then,
// as at a program's end, a line end, close all and console reset, and a ProgramStop (kHandedOver)
// naming the program file and the variables.
[[noreturn]] void start_program(Runtime& rt, const handoff::SharedVariables& shared,
                                std::string_view program_name);

// The hand-over: start_program in step `step`. It never returns: a failure of the start goes to
// the handler, which ends the program, resumes elsewhere, or retries the start.
[[noreturn]] void hand_over(Runtime& rt, const handoff::SharedVariables& shared,
                            std::string_view program_name, int step);

}  // namespace program
