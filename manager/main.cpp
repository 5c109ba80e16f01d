// SPDX-License-Identifier: MIT
// KALIDOR, the database manager: a command on the command line, or the screen program.

#include "manager/kalidor.h"
#include "program/main_of.h"

int main(int argc, char** argv) {
  return program::main_of("kalidor", manager::run_kalidor_program, argc, argv,
                          manager::uses_screen);
}
