// SPDX-License-Identifier: MIT
// main_of for a program with a command line of its own: a start that needs no terminal runs on
// the standard streams.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string_view>

#include "program/main_of.h"

namespace program {

int main_of(std::string_view name, RunFunction run, int argc, char** argv,
            NeedsTerminal needs_terminal) {
  Machine machine = machine_of_process(argc, argv);
  if (needs_terminal == nullptr || needs_terminal(machine.arguments)) {
    return run_on_terminal(name, run, machine);
  }
  machine.output = &std::cout;
  machine.errors = &std::cerr;
  machine.input = &std::cin;
  program::Outcome outcome;
  try {
    outcome = run(machine);
  } catch (const std::exception& fault) {
    std::cout.flush();
    return internal_fault(name, fault);
  }
  std::cout.flush();
  // Output that could not be written (a full disk behind standard output) is a failed run.
  if (!std::cout && outcome.exit_status == 0) outcome.exit_status = 1;
  return finish_outcome(outcome);
}

}  // namespace program
