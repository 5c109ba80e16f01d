// SPDX-License-Identifier: MIT
#include "console/tty_signals.h"

#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "console/screen.h"

namespace console {
namespace {

// A handler reaches no object, so this record is file-wide; it is filled before the handlers are
// installed and only read by them.
SignalRestoreData restore_data;
volatile sig_atomic_t armed = 0;
volatile sig_atomic_t restore_row = kRows;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t stop_requested = 0;
volatile sig_atomic_t continued = 0;

constexpr int kWaitingSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};

// Signals after which the program ends with 128 + the signal number.
constexpr int kTerminatingSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};
// Signals the program dies of, as it would have, with the terminal given back first.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// The other signals whose default action ends the process and that a user, a shell or the
// system sends: handled like the fatal ones while they have that default action. (The real-time
// signals are nobody's to send to this program and keep their default.)
constexpr int kOtherEndingSignals[] = {SIGTRAP, SIGSYS,    SIGXCPU, SIGXFSZ,   SIGUSR1,
                                       SIGUSR2, SIGALRM,   SIGPIPE, SIGVTALRM, SIGPROF,
                                       SIGIO,   SIGSTKFLT, SIGPWR};

struct sigaction previous_actions[NSIG];
bool handled[NSIG];  // the signals whose action arm_signal_handlers() replaced

void write_all(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    size -= static_cast<size_t>(written);
  }
}

// Async-signal-safe: plain writes and tcsetattr only (the cursor placed in ANSI, which every
// terminal type in use takes; the rest as the type's own bytes, made before). Returns whether it
// gave the terminal back (it had not been given back already).
bool restore_from_signal() {
  if (!armed) return false;
  armed = 0;
  char position[] = "\x1b[00;1H";
  const int row = restore_row;
  position[2] = static_cast<char>('0' + row / 10 % 10);
  position[3] = static_cast<char>('0' + row % 10);
  write_all(restore_data.out_fd, position, sizeof position - 1);
  write_all(restore_data.out_fd, restore_data.give_back.data(), restore_data.give_back_size);
  write_all(restore_data.out_fd, "\r\n", 2);
  tcsetattr(restore_data.in_fd, TCSANOW, &restore_data.saved);
  return true;
}

void on_terminating_signal(int signal_number) {
  restore_from_signal();
  _exit(128 + signal_number);
}

// A fault of the running code that the kernel raised: it recurs when the handler returns.
bool recurs_by_itself(int signal_number, const siginfo_t& info) {
  const bool fault = signal_number == SIGSEGV || signal_number == SIGBUS ||
                     signal_number == SIGFPE || signal_number == SIGILL;
  return fault && info.si_code > 0;
}

void on_ending_signal(int signal_number, siginfo_t* info, void* context) {
  int saved_errno = errno;
  // The mask the interrupted code gets back when the handler returns loses the program's block
  // of its waiting signals along with the terminal, for whatever the previous action does next.
  if (restore_from_signal()) {
    for (int waiting : kWaitingSignals) {
      if (sigismember(&restore_data.saved_mask, waiting) == 0) {
        sigdelset(&static_cast<ucontext_t*>(context)->uc_sigmask, waiting);
      }
    }
  }
  sigaction(signal_number, &previous_actions[signal_number], nullptr);
  // Anything but a recurring fault is sent again; it stays blocked until the handler returns and
  // then meets the action it had before.
  if (!recurs_by_itself(signal_number, *info)) raise(signal_number);
  errno = saved_errno;
}

void on_resize(int) {
  resized = 1;
}

void on_stop_request(int) {
  stop_requested = 1;
}

void on_continue(int) {
  continued = 1;
}

struct sigaction stop_action {};

bool install(int signal_number, const struct sigaction& action) {
  handled[signal_number] = sigaction(signal_number, &action, &previous_actions[signal_number]) == 0;
  return handled[signal_number];
}

// Installs the ending handler where the signal has its default action: one that is ignored or
// caught by someone else does not end the process, and must not start to. One call in the usual
// case; the action found is put back when it was not the default.
void install_if_default(int signal_number, const struct sigaction& action) {
  if (!install(signal_number, action)) return;
  const struct sigaction& found = previous_actions[signal_number];
  if ((found.sa_flags & SA_SIGINFO) != 0 || found.sa_handler != SIG_DFL) {
    sigaction(signal_number, &found, nullptr);
    handled[signal_number] = false;
  }
}

}  // namespace

bool arm_signal_handlers(const SignalRestoreData& data) {
  restore_data = data;
  armed = 1;
  resized = 0;
  stop_requested = 0;
  continued = 0;
  struct sigaction terminating {};
  terminating.sa_handler = on_terminating_signal;
  sigfillset(&terminating.sa_mask);
  struct sigaction ending {};
  ending.sa_sigaction = on_ending_signal;
  ending.sa_flags = SA_SIGINFO;
  sigfillset(&ending.sa_mask);
  struct sigaction resize {};
  resize.sa_handler = on_resize;
  sigemptyset(&resize.sa_mask);
  struct sigaction continuing = resize;
  continuing.sa_handler = on_continue;
  stop_action = resize;
  stop_action.sa_handler = on_stop_request;
  bool all = install(SIGWINCH, resize);
  all = install(SIGCONT, continuing) && all;
  install_if_default(SIGTSTP, stop_action);
  for (int signal_number : kTerminatingSignals) all = install(signal_number, terminating) && all;
  for (int signal_number : kFatalSignals) all = install(signal_number, ending) && all;
  for (int signal_number : kOtherEndingSignals) install_if_default(signal_number, ending);
  if (!all) disarm_signal_handlers();
  return all;
}

void disarm_signal_handlers() {
  armed = 0;
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (!handled[signal_number]) continue;
    sigaction(signal_number, &previous_actions[signal_number], nullptr);
    handled[signal_number] = false;
  }
}

void set_signal_restore_row(int row) {
  restore_row = row;
}

bool take_resize() {
  const bool happened = resized != 0;
  resized = 0;
  return happened;
}

bool take_stop_request() {
  const bool happened = stop_requested != 0;
  stop_requested = 0;
  return happened;
}

bool take_continued() {
  const bool happened = continued != 0;
  continued = 0;
  return happened;
}

bool may_stop() {
  return handled[SIGTSTP];
}

void stop_program(bool whole_group, const sigset_t& mask_while_stopped) {
  struct sigaction stop_by_default {};
  stop_by_default.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &stop_by_default, nullptr);
  // Blocked until the mask below lets it through: then it stops the program at once.
  if (whole_group) {
    kill(0, SIGTSTP);
  } else {
    raise(SIGTSTP);
  }
  sigset_t running_mask;
  pthread_sigmask(SIG_SETMASK, &mask_while_stopped, &running_mask);
  pthread_sigmask(SIG_SETMASK, &running_mask, nullptr);
  sigaction(SIGTSTP, &stop_action, nullptr);
  stop_requested = 0;
  continued = 0;
}

void SignalRestoreData::set_give_back(std::string_view bytes) {
  give_back_size = std::min(bytes.size(), give_back.size());
  std::copy_n(bytes.begin(), give_back_size, give_back.begin());
}

void add_waiting_signals(sigset_t& set) {
  for (int waiting : kWaitingSignals) sigaddset(&set, waiting);
}

}  // namespace console
