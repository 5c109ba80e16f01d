// SPDX-License-Identifier: MIT
// VESPRANO, the record-entry program.

#include "entry/vesprano.h"
#include "program/main_of.h"

namespace {

// The adjacent literals join into one string, so a line ends only where "\n" is written. A doubled
// backslash prints as one, which is why the "#n,+,*,-,\\" line looks one column too wide here but
// lines up on the screen.
constexpr const char* kHelp =
    "Usage: vesprano [--help | --version]\n"
    "VESPRANO, the record-entry program: choose a database on drive B, then add, modify and\n"
    "display its records on an 80 x 25 form.\n"
    "  Main menu     F1 add, F2 modify, F4 display, Alt-F3 purge deleted records and Alt-F5\n"
    "                split the file (both with TORVALK), F10 end, Alt-F10 go to KALIDOR.\n"
    "  On the form   Enter or Down next field, Up previous, Home first, End last, Esc done;\n"
    "                F1 copies the field and F2 the whole previous record; F10 leaves.\n"
    "  #n,+,*,-,\\    # a record by number, + next, - previous, * again, \\ last, Enter back.\n"
    "  Alt keys      Esc, then the function key within 2 seconds at the menu, where the\n"
    "                terminal keeps the Alt forms for itself.\n"
    "Drive A and drive B are the folders $DRIVE_A and $DRIVE_B (A and B in the current\n"
    "folder when unset). Manual: man vesprano; the database files: man 5 database.\n";

}  // namespace

int main(int argc, char** argv) {
  // The value main_of returns becomes the exit status of the process.
  return program::main_of("vesprano", kHelp, entry::run_vesprano_program, argc, argv);
}
