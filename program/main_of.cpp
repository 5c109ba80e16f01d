// SPDX-License-Identifier: MIT
#include "program/main_of.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <ext/stdio_sync_filebuf.h>
#include <new>
#include <optional>
#include <ostream>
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
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) return ".";
  // readlink writes no terminating zero, so the length it returned bounds the text.
  std::string text(path, static_cast<size_t>(length));
  const size_t slash = text.rfind('/');
  // "/opt/bin/vesprano" gives "/opt/bin". A program directly under the root gives an empty folder;
  // start_program puts "/" before the file name, so the path still starts at the root.
  return slash == std::string::npos ? "." : text.substr(0, slash);
}

}  // namespace

int internal_fault(std::string_view name, const std::exception& fault) {
  // A string_view need not end in a zero, so its length is passed with the text.
  std::fprintf(stderr, "%.*s: internal fault: %s\n", static_cast<int>(name.size()), name.data(),
               fault.what());
  return 70;
}

int finish_outcome(const program::Outcome& outcome) {
  // Written before the hand-over, because once the process is replaced this code no longer runs.
  if (!outcome.message.empty()) std::fprintf(stderr, "%s\n", outcome.message.c_str());
  if (outcome.kind == program::StopKind::kHandedOver) {
    handoff::replace_process(outcome.program, outcome.program_path,
                             {outcome.database_name, outcome.operation_mode});
  }
  return outcome.exit_status;
}

Machine machine_of_process(int argc, char** argv) {
  Machine machine;
  machine.fs = &files::real_file_system();
  machine.drives = files::drives_from_environment(program_folder());
  machine.shared = handoff::shared_from_environment();
  for (int i = 1; i < argc; ++i) machine.arguments.emplace_back(argv[i]);
  return machine;
}

int run_on_terminal(std::string_view name, RunFunction run, Machine& machine) {
  program::Outcome outcome;
  // The inner try reports a fault of `run` while `terminal` still exists and can be restored
  // first; the outer one takes a failure to set the terminal up. A bad_alloc thrown by `run`
  // therefore ends as an internal fault, not as the memory message below.
  try {
    console::TtyTerminal terminal;
    machine.terminal = &terminal;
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
  // Called after `terminal` has been destroyed, which matters because replacing the process runs
  // no destructors.
  return finish_outcome(outcome);
}

int main_of(std::string_view name, std::string_view help, RunFunction run, int argc, char** argv) {
  // With argc 0 there is no program name to skip, and the range is empty instead of starting past
  // its end.
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (!arguments.empty()) {
    // Streams over standard output and error made here, for the few starts with arguments.
    __gnu_cxx::stdio_sync_filebuf<char> output_buffer(stdout);
    __gnu_cxx::stdio_sync_filebuf<char> errors_buffer(stderr);
    std::ostream output(&output_buffer);
    std::ostream errors(&errors_buffer);
    const std::optional<int> answered =
        answer_help_and_version(name, help, arguments, output, errors);
    if (answered) {
      // The stream buffer passes its characters on to stdout, which may hold them back, so a full
      // disk may show only at fflush; ferror also catches a write that failed earlier.
      if (!output.flush() || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        // Copied before fprintf, which may change errno.
        const int error = errno;
        std::fprintf(stderr, "%.*s: write error: %s\n", static_cast<int>(name.size()), name.data(),
                     std::strerror(error));
        return 1;
      }
      return *answered;
    }
  }
  Machine machine = machine_of_process(argc, argv);
  return run_on_terminal(name, run, machine);
}

}  // namespace program
