// VESPRANO, the record-entry program.

#include "entry/vesprano.h"
#include "program/main_of.h"

int main(int argc, char** argv) {
  return program::main_of("vesprano", entry::run_vesprano_program, argc, argv);
}
