// TORVALK on the real terminal: drive folders from the environment, programs started from the
// folder that holds this one.

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include "console/tty_terminal.h"
#include "files/drives.h"
#include "files/file_system.h"
#include "handoff/handoff.h"
#include "split/torvalk.h"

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

int main() {
  split::Machine machine;
  machine.fs = &files::real_file_system();
  machine.drives = files::drives_from_environment(program_folder());
  machine.shared = handoff::shared_from_environment();
  console::Outcome outcome;
  try {
    console::TtyTerminal terminal;
    machine.terminal = &terminal;
    try {
      split::Torvalk torvalk;
      outcome = split::run_torvalk(machine, torvalk);
    } catch (const std::exception& fault) {
      terminal.restore();
      std::fflush(stdout);
      std::fprintf(stderr, "torvalk: internal fault: %s\n", fault.what());
      return 70;
    }
    terminal.restore();
    std::fflush(stdout);  // the reset sequences go out before any message
  } catch (const std::runtime_error& no_terminal) {
    std::fprintf(stderr, "torvalk: %s\n", no_terminal.what());
    return 1;
  }
  if (!outcome.message.empty()) std::fprintf(stderr, "%s\n", outcome.message.c_str());
  if (outcome.kind == console::StopKind::kHandedOver) handoff::replace_process(outcome);
  return outcome.exit_status;
}
