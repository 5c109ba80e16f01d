// SPDX-License-Identifier: MIT
// main_of for a program with a command line of its own: a start that needs no terminal runs on
// the standard streams.
#include <cstdio>
#include <exception>
#include <ext/stdio_filebuf.h>
#include <ext/stdio_sync_filebuf.h>
#include <istream>
#include <ostream>
#include <string_view>

#include "program/main_of.h"

namespace program {

int main_of(std::string_view name, RunFunction run, int argc, char** argv,
            NeedsTerminal needs_terminal) {
  Machine machine = machine_of_process(argc, argv);
  if (needs_terminal == nullptr || needs_terminal(machine.arguments)) {
    return run_on_terminal(name, run, machine);
  }
  // The standard streams made here, for the starts that use them: a program that includes
  // <iostream> sets them up, with their locale, at every start, the screen's starts too.
  __gnu_cxx::stdio_sync_filebuf<char> output_buffer(stdout);
  __gnu_cxx::stdio_sync_filebuf<char> errors_buffer(stderr);
  __gnu_cxx::stdio_filebuf<char> input_buffer(stdin, std::ios::in);
  std::ostream output(&output_buffer);
  std::ostream errors(&errors_buffer);
  std::istream input(&input_buffer);
  machine.output = &output;
  machine.errors = &errors;
  machine.input = &input;
  program::Outcome outcome;
  try {
    outcome = run(machine);
  } catch (const std::exception& fault) {
    output.flush();
    return internal_fault(name, fault);
  }
  output.flush();
  // Output that could not be written (a full disk behind standard output) is a failed run.
  if (!output && outcome.exit_status == 0) outcome.exit_status = 1;
  return finish_outcome(outcome);
}

}  // namespace program
