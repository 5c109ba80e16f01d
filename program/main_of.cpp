// SPDX-License-Identifier: MIT
#include "program/main_of.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>

#include "console/tty_terminal.h"
#include "files/drives.h"
#include "files/file_system.h"
#include "handoff/handoff.h"
#include "program/help_and_version.h"

namespace program {

namespace {

// The folder that holds the running program: other programs are started from there.
std::string program_folder() {
  char path[4096];
  // readlink adds no terminating zero, so the text below is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) return ".";
  std::string text(path, static_cast<size_t>(length));
  const size_t slash = text.rfind('/');
  // The last slash splits off the file name: /opt/bin/torvalk gives /opt/bin.
  return slash == std::string::npos ? "." : text.substr(0, slash);
}

int internal_fault(std::string_view name, const std::exception& fault) {
  // A string_view need not end in a zero, so the precision carries its length.
  std::fprintf(stderr, "%.*s: internal fault: %s\n", static_cast<int>(name.size()), name.data(),
               fault.what());
  return 70;
}

}  // namespace

int main_of(std::string_view name, RunFunction run, int argc, char** argv,
            NeedsTerminal needs_terminal) {
  Machine machine;
  machine.fs = &files::real_file_system();
  machine.drives = files::drives_from_environment(program_folder());
  machine.shared = handoff::shared_from_environment();
  for (int i = 1; i < argc; ++i) machine.arguments.emplace_back(argv[i]);
  program::Outcome outcome;
  // The arguments are collected before this choice because needs_terminal reads them; a null
  // needs_terminal takes the terminal branch.
  if (needs_terminal != nullptr && !needs_terminal(machine.arguments)) {
    machine.output = &std::cout;
    machine.errors = &std::cerr;
    machine.input = &std::cin;
    try {
      outcome = run(machine);
    } catch (const std::exception& fault) {
      std::cout.flush();
      return internal_fault(name, fault);
    }
    // Flushing brings a pending write failure into the stream's state, which the next check reads;
    // a status that is already non-zero is kept.
    std::cout.flush();
    // Output that could not be written (a full disk behind standard output) is a failed run.
    if (!std::cout && outcome.exit_status == 0) outcome.exit_status = 1;
  } else {
    try {
      console::TtyTerminal terminal;
      machine.terminal = &terminal;
      // The inner try keeps faults of the run apart from failures to set up the terminal: even a
      // bad_alloc thrown by run ends here with 70, while one from the constructor goes to the
      // outer handlers and gives 1.
      try {
        outcome = run(machine);
      } catch (const std::exception& fault) {
        terminal.restore();
        std::fflush(stdout);
        return internal_fault(name, fault);
      }
      terminal.restore();
      std::fflush(stdout);  // the reset sequences go out before any message
    } catch (const std::bad_alloc&) {
      std::fprintf(stderr, "%.*s: not enough memory to start\n", static_cast<int>(name.size()),
                   name.data());
      return 1;
    } catch (const std::runtime_error& no_terminal) {
      std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(name.size()), name.data(),
                   no_terminal.what());
      return 1;
    }
  }
  if (!outcome.message.empty()) std::fprintf(stderr, "%s\n", outcome.message.c_str());
  // The terminal object has left its scope by now, so its destructor has run before the process is
  // replaced.
  if (outcome.kind == program::StopKind::kHandedOver) {
    handoff::replace_process(outcome.program, outcome.program_path,
                             {outcome.database_name, outcome.operation_mode});
  }
  return outcome.exit_status;
}

int main_of(std::string_view name, std::string_view help, RunFunction run, int argc, char** argv) {
  // With argc 0 the range is empty; with argc 3 it holds argv[1] and argv[2].
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const std::optional<int> answered =
      answer_help_and_version(name, help, arguments, std::cout, std::cerr);
  // A lone -- also gets here, and the run finds it in machine.arguments, since argv is passed on
  // as it came.
  if (!answered) return main_of(name, run, argc, argv);
  if (!std::cout.flush()) {
    // errno is saved before fprintf can change it.
    const int error = errno;
    std::fprintf(stderr, "%.*s: write error: %s\n", static_cast<int>(name.size()), name.data(),
                 std::strerror(error));
    return 1;
  }
  return *answered;
}

}  // namespace program
