// SPDX-License-Identifier: MIT
#pragma once
// The main() of every program of the system. A program's main.cpp only names its run function:
//     int main(int argc, char** argv) {
//       return program::main_of("vesprano", entry::run_vesprano_program, argc, argv);
//     }
// main_of wires the real terminal, the real file system, the drive folders ($DRIVE_A, $DRIVE_B),
// the shared variables received and the command line into a Machine, runs the program, writes the
// outcome's message to standard error once the terminal is restored, and replaces the process by
// the next program after a hand-over (found in the folder that holds the running program).

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "program/outcome.h"
#include "program/run_program.h"

namespace program {

// A program's run function: from its start to its stop.
using RunFunction = program::Outcome (*)(const Machine& machine);

// Whether a start with these command-line arguments uses the terminal. Without it the program
// gets no terminal (Machine::terminal is null) and has standard output, error and input as
// Machine::output, errors and input.
using NeedsTerminal = bool (*)(const std::vector<std::string>& arguments);

// Runs `run` as the program `name` (lower case, for messages) and returns the exit status: the
// outcome's; 1 when the terminal cannot be used; 70 for an internal fault. Without
// `needs_terminal` every start uses the terminal. (Apart, in main_of_command_line.cpp: only a
// program with a command line of its own links the standard streams in, which every start would
// otherwise set up.)
int main_of(std::string_view name, RunFunction run, int argc, char** argv,
            NeedsTerminal needs_terminal = nullptr);

// What both main_of share: the Machine of this process (the real file system, the drive
// folders, the shared variables received, the command line), and the run of `run` on the real
// terminal with its exit status as main_of gives it.
Machine machine_of_process(int argc, char** argv);
int run_on_terminal(std::string_view name, RunFunction run, Machine& machine);
// The end of a run: its message on standard error, then the hand-over it asked for, or its exit
// status; a fault that escaped it is reported as internal, with status 70.
int finish_outcome(const Outcome& outcome);
int internal_fault(std::string_view name, const std::exception& fault);

// main_of for a screen program that takes no arguments of its own (VESPRANO, TORVALK): "--help"
// writes `help` and "--version" the program's version to standard output, any other argument is
// refused with one line on standard error and exit status 2 (program/help_and_version.h), all
// before the terminal or a drive is touched; without arguments the program runs as above. Output
// that cannot be written gives exit status 1 and a message on standard error.
int main_of(std::string_view name, std::string_view help, RunFunction run, int argc, char** argv);

}  // namespace program
