// TORVALK, the split-and-purge program.

#include "program/main_of.h"
#include "split/torvalk.h"

int main(int argc, char** argv) {
  return program::main_of("torvalk", split::run_torvalk_program, argc, argv);
}
