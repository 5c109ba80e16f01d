// SPDX-License-Identifier: MIT
#pragma once
// What the real terminal does about signals: the ones that would end the program with the
// terminal still raw give it back first; a resize, a stop asked for (SIGTSTP) and a continue
// (SIGCONT) are noted for the next wait, which is the only place they are let through.

#include <signal.h>
#include <termios.h>

#include <array>
#include <cstddef>
#include <string_view>

namespace console {

// What a handler needs to give the terminal back; filled before the handlers are installed.
struct SignalRestoreData {
  int in_fd = 0;
  int out_fd = 1;
  termios saved{};                    // the terminal's modes before the program took it over
  sigset_t saved_mask{};              // the signal mask before the program blocked its own signals
  std::array<char, 256> give_back{};  // the terminal type's bytes that give it back
  size_t give_back_size = 0;

  // Keeps `bytes` as the bytes that give the terminal back (as much as there is room for).
  void set_give_back(std::string_view bytes);
};

// The signals the program keeps blocked except while it waits for a key: a resize, a stop
// asked for, a continue.
void add_waiting_signals(sigset_t& set);

// Arms the handlers: SIGHUP, SIGTERM, SIGINT, SIGQUIT give the terminal back and end the program
// with 128 + the signal; the fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) and the
// other signals whose default action ends a process and that someone may send (SIGPIPE,
// SIGALRM, SIGUSR1, ...; those already ignored or caught are left alone) give it back and then
// take their course; SIGWINCH marks a resize; SIGTSTP, where it has its default action, marks a
// stop asked for; SIGCONT marks a continue. Returns false, with nothing armed, when a handler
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

// Whether a stop was asked for (SIGTSTP) since the last call; clears the mark.
bool take_stop_request();

// Whether the program was continued (SIGCONT) since the last call; clears the mark.
bool take_continued();

// Whether the program may stop: SIGTSTP was not ignored when the handlers were armed.
bool may_stop();

// Stops the program as SIGTSTP does, sent to the whole process group when `whole_group` (as a
// terminal's suspend key sends it), else to the program alone; `mask_while_stopped` is the
// signal mask until it is continued. Returns once it is (at once where the kernel drops the stop:
// a process group no shell looks after), with SIGTSTP handled again and no stop or continue
// left marked.
void stop_program(bool whole_group, const sigset_t& mask_while_stopped);

}  // namespace console
