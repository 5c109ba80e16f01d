// KALIDOR: a command on the command line, or the screen program on the real terminal. Drive
// folders from the environment, programs started from the folder that holds this one.

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/tty_terminal.h"
#include "files/drives.h"
#include "files/file_system.h"
#include "handoff/handoff.h"
#include "manager/kalidor.h"

namespace {

std::string program_folder() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) return ".";
  std::string text(path, static_cast<size_t>(length));
  const size_t slash = text.rfind('/');
  return slash == std::string::npos ? "." : text.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
  manager::Machine machine;
  machine.fs = &files::real_file_system();
  machine.drives = files::drives_from_environment(program_folder());
  machine.shared = handoff::shared_from_environment();
  if (argc > 1) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const int status =
        manager::run_command_line(machine, arguments, std::cin, std::cout, std::cerr);
    std::cout.flush();
    return std::cout ? status : 1;
  }
  console::Outcome outcome;
  try {
    console::TtyTerminal terminal;
    machine.terminal = &terminal;
    try {
      manager::Kalidor kalidor;
      outcome = manager::run_kalidor(machine, kalidor);
    } catch (const std::exception& fault) {
      terminal.restore();
      std::fflush(stdout);
      std::fprintf(stderr, "kalidor: internal fault: %s\n", fault.what());
      return 70;
    }
    terminal.restore();
    std::fflush(stdout);  // the reset sequences go out before any message
  } catch (const std::runtime_error& no_terminal) {
    std::fprintf(stderr, "kalidor: %s\n", no_terminal.what());
    return 1;
  }
  if (!outcome.message.empty()) std::fprintf(stderr, "%s\n", outcome.message.c_str());
  if (outcome.kind == console::StopKind::kHandedOver) handoff::replace_process(outcome);
  return outcome.exit_status;
}
