// SPDX-License-Identifier: MIT
// The run function of the program: the command line or the screen program.

#include "manager/kalidor.h"

namespace manager {

bool uses_screen(const std::vector<std::string>& arguments) {
  return arguments.empty() || (arguments.size() == 2 && arguments[0] == "browse");
}

program::Outcome run_kalidor_program(const program::Machine& machine) {
  if (machine.terminal == nullptr) {
    program::Outcome outcome;
    outcome.exit_status = run_command_line(machine);
    if (outcome.exit_status == 70) outcome.kind = program::StopKind::kInternalFault;
    return outcome;
  }
  Kalidor kalidor;
  if (!machine.arguments.empty()) kalidor.browse_only = machine.arguments[1];
  return run_kalidor(machine, kalidor);
}

}  // namespace manager
