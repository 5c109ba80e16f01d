// SPDX-License-Identifier: MIT
#pragma once
// What the real terminal does about signals: the ones that would end the program with the
// terminal still raw give it back first, and a resize is noted for the next wait.

#include <signal.h>
#include <termios.h>

namespace console {

// What a handler needs to give the terminal back; filled before the handlers are installed.
struct SignalRestoreData {
  int in_fd = 0;
  int out_fd = 1;
  termios saved{};  // the terminal's modes before the program took it over
  bool linux_console = false;
  bool winch_was_blocked = false;  // whether SIGWINCH was blocked before the program blocked it
};

// Arms the handlers: SIGHUP, SIGTERM, SIGINT, SIGQUIT give the terminal back and end the program
// with 128 + the signal; the fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) and the
// other signals whose default action ends a process and that someone may send (SIGPIPE,
// SIGALRM, SIGUSR1, ...; those already ignored or caught are left alone) give it back and then
// take their course; SIGWINCH marks a resize. Returns false, with nothing armed, when a handler
// could not be installed.
bool arm_signal_handlers(const SignalRestoreData& data);

// Puts back every action arm_signal_handlers() replaced; the terminal is no longer given back
// from a handler. Does nothing when nothing is armed.
void disarm_signal_handlers();

// The cursor row the terminal is left at when a signal gives it back (below the program's
// output, as a normal end leaves it).
void set_signal_restore_row(int row);

// Whether a resize came since the last call; clears the mark.
bool take_resize();

}  // namespace console
