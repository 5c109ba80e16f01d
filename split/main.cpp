// SPDX-License-Identifier: MIT
// TORVALK, the split-and-purge program.

#include "program/main_of.h"
#include "split/torvalk.h"

namespace {

// Hands the command line to the shared program frame together with the program's name, its help
// text and its run function. The dialogue, the copy and the hand-back all start from that run
// function, and what the frame returns becomes the exit status.
constexpr const char* kHelp =
    "Usage: torvalk [--help | --version]\n"
    "TORVALK, the split-and-purge program, is started from VESPRANO's menu: Alt-F5 copies the\n"
    "records of a sorted database on drive B whose value in one field lies between two values,\n"
    "Alt-F3 copies the database without its deleted records. The copy is a new database on\n"
    "drive A, without an index; TORVALK then hands back to VESPRANO. Started alone, it splits\n"
    "and asks which database. N at its first notice goes back and changes nothing.\n"
    "Drive A and drive B are the folders $DRIVE_A and $DRIVE_B (A and B in the current\n"
    "folder when unset). Manual: man torvalk.\n";

}  // namespace

int main(int argc, char** argv) {
  return program::main_of("torvalk", kHelp, split::run_torvalk_program, argc, argv);
}
