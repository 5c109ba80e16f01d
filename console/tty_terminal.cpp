// SPDX-License-Identifier: MIT
#include "console/tty_terminal.h"

#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/character_set.h"
#include "console/key_decoder.h"
#include "console/tty_drawing.h"
#include "console/tty_input.h"
#include "console/tty_signals.h"
#include "console/tty_terminal_type.h"

namespace console {
namespace {

constexpr int kEscWaitMs = 30;  // how long an ESC or an unfinished sequence waits for more bytes
constexpr std::string_view kEnlargeNotice = "Please enlarge the terminal to 80 x 25";
// Added inside tmux, whose status line leaves a window of 25 rows a pane of 24.
constexpr std::string_view kTmuxStatusLine =
    "\ntmux's status line takes a row: make the window 26 rows, or set status off";

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

// Throws what keeps the terminal type `term` from showing the screen, if anything does.
void require_usable(TerminalTypeCheck check, const char* term) {
  const std::string quoted = std::string("\"") + (term != nullptr ? term : "") + "\"";
  switch (check) {
    case TerminalTypeCheck::kUsable:
      return;
    case TerminalTypeCheck::kNotSet:
      throw std::runtime_error("TERM is not set");
    case TerminalTypeCheck::kUnknown:
      throw std::runtime_error("unknown terminal type " + quoted);
    case TerminalTypeCheck::kNoDescriptions:
      throw std::runtime_error("no terminal descriptions (terminfo) for " + quoted);
    case TerminalTypeCheck::kCannotPlaceCursor:
      throw std::runtime_error("the terminal type " + quoted + " cannot place the cursor");
    case TerminalTypeCheck::kOutOfMemory:
      throw std::bad_alloc();
  }
}

// Raw input without echo, no signals from keys, no flow control, the eighth bit of typed UTF-8
// kept; output without a carriage return added to each line feed.
termios raw_modes(termios modes) {
  modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
  modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

}  // namespace

struct TtyTerminal::State {
  bool active = false;
  TerminalType type;
  termios saved{};        // the modes the terminal had before
  sigset_t saved_mask{};  // the signal mask the program was started with
  sigset_t wait_mask{};   // the mask while waiting for input: SIGWINCH unblocked
  KeyDecoder decoder;
  Screen model;  // the last screen shown: drawn again after a resize
  ShownScreen shown;
  int rows = kRows;  // the terminal's size
  int columns = kColumns;
  std::string pending;   // sent with the next frame: what taking the terminal over needs
  std::string notice;    // shown while the terminal is too small
  char suspend_key = 0;  // the byte that stops the program (Ctrl-Z), 0 for none
  char32_t refused = 0;  // the last typed character refused, until it is asked for
};

namespace {

using State = TtyTerminal::State;

bool too_small(const State& state) {
  return state.rows < kRows || state.columns < kColumns;
}

// The row of the last screen shown where the cursor stands, within the terminal.
int last_cursor_row(const State& state) {
  return std::min(state.model.cursor_row, state.rows);
}

void render(State& state) {
  set_signal_restore_row(last_cursor_row(state));
  std::string out = std::move(state.pending);
  state.pending.clear();
  if (too_small(state)) {
    draw_notice(state.type.sequences, state.shown, std::min(state.rows, kRows),
                std::min(state.columns, kColumns), state.notice, out);
  } else {
    draw_frame(state.type.sequences, state.shown, state.model, out);
  }
  if (!out.empty()) write_all(STDOUT_FILENO, out);
}

void on_resize(State& state) {
  terminal_size(STDOUT_FILENO, state.type.described_rows, state.type.described_columns, state.rows,
                state.columns);
  state.shown.known = false;  // the terminal may have kept, moved or dropped anything
  render(state);
}

void ring_bell() {
  write_all(STDOUT_FILENO, "\a");
}

// The signals noted for the next wait (SIGWINCH, SIGTSTP, SIGCONT) stay blocked while the
// program runs and are let through only while it sleeps in wait_for_input(): their handlers can
// then only run inside that sleep, never between the look for one and the sleep, where it would
// be seen only at the next key, nor in the middle of a frame.
void block_waiting_signals(State& state) {
  sigset_t waiting;
  sigemptyset(&waiting);
  add_waiting_signals(waiting);
  pthread_sigmask(SIG_BLOCK, &waiting, &state.saved_mask);
  state.wait_mask = state.saved_mask;
  sigdelset(&state.wait_mask, SIGWINCH);
  sigdelset(&state.wait_mask, SIGTSTP);
  sigdelset(&state.wait_mask, SIGCONT);
}

// Puts the signal mask back as the program found it, for the shell or the program started next
// (a started program inherits the mask).
void unblock_waiting_signals(const State& state) {
  pthread_sigmask(SIG_SETMASK, &state.saved_mask, nullptr);
}

// The terminal again after the program was continued: raw, the keypad in transmit mode, its size
// asked again, and the whole screen drawn (a shell has written over it).
void take_again(State& state) {
  const termios raw = raw_modes(state.saved);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
  state.pending = state.type.take_over;
  terminal_size(STDOUT_FILENO, state.type.described_rows, state.type.described_columns, state.rows,
                state.columns);
  state.shown.known = false;
  render(state);
}

// Gives the terminal back as at the end, with the cursor on its last row, where the shell's
// lines go below the screen; stops the program; and takes the terminal again once it is
// continued. `whole_group`: the suspend key was typed, which stops the whole process group, as
// the terminal does when it is not raw.
void suspend(State& state, bool whole_group) {
  if (!may_stop()) return;
  std::string out = std::move(state.pending);
  state.pending.clear();
  out += state.type.sequences.move_to(std::min(state.rows, kRows), 1);
  out += state.type.give_back;
  write_all(STDOUT_FILENO, out);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &state.saved);
  set_signal_restore_row(std::min(state.rows, kRows));
  stop_program(whole_group, state.wait_mask);
  take_again(state);
}

// The terminal has gone away (end of input, hang-up, output that fails for good): the same end
// as SIGHUP.
[[noreturn]] void terminal_gone(TtyTerminal& terminal) {
  terminal.restore();
  _exit(128 + SIGHUP);
}

// Whether the terminal's output has gone for good: a write of nothing fails (EIO once the
// terminal is hung up or its other side closed). What the program draws is not asked back, so
// this is asked of the terminal itself; it sends no byte.
bool output_gone() {
  for (;;) {
    if (::write(STDOUT_FILENO, "", 0) == 0) return false;
    if (errno != EINTR) return errno != EAGAIN;
  }
}

}  // namespace

TtyTerminal::TtyTerminal() : state_(std::make_unique<State>()) {
  State& state = *state_;
  if (tcgetattr(STDIN_FILENO, &state.saved) != 0) {
    throw std::runtime_error("standard input is not a terminal");
  }
  if (!isatty(STDOUT_FILENO)) throw std::runtime_error("standard output is not a terminal");
  const char* term = std::getenv("TERM");
  const CharacterSet set = locale_character_set();
  state.decoder.character_set = set;
  require_usable(load_terminal_type(term, STDOUT_FILENO, set, state.type), term);
  terminal_size(STDOUT_FILENO, state.type.described_rows, state.type.described_columns, state.rows,
                state.columns);
  state.pending = state.type.take_over;
  state.notice = kEnlargeNotice;
  if (std::getenv("TMUX") != nullptr) state.notice += kTmuxStatusLine;
  if (state.saved.c_cc[VSUSP] != _POSIX_VDISABLE) {
    state.suspend_key = static_cast<char>(state.saved.c_cc[VSUSP]);
  }

  block_waiting_signals(state);
  SignalRestoreData restore_data;
  restore_data.saved = state.saved;
  restore_data.saved_mask = state.saved_mask;
  restore_data.set_give_back(state.type.give_back);
  if (!arm_signal_handlers(restore_data)) {
    unblock_waiting_signals(state);
    unload_terminal_type();
    throw std::runtime_error("the signal handlers cannot be installed");
  }
  const termios raw = raw_modes(state.saved);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
  state.active = true;
}

TtyTerminal::~TtyTerminal() {
  restore();
}

void TtyTerminal::restore() {
  State& state = *state_;
  if (!state.active) return;
  state.active = false;
  // Below the program's last output, where what follows (the shell's prompt, a message) belongs.
  std::string out = std::move(state.pending);
  if (!too_small(state)) out += state.type.sequences.move_to(last_cursor_row(state), 1);
  out += state.type.give_back;
  write_all(STDOUT_FILENO, out);
  tcsetattr(STDIN_FILENO, TCSANOW, &state.saved);
  disarm_signal_handlers();
  unblock_waiting_signals(state);
  unload_terminal_type();
}

void TtyTerminal::show(const Screen& screen) {
  State& state = *state_;
  if (!state.active) return;
  state.model = screen;
  render(state);
}

Key TtyTerminal::wait_key(const Screen& screen) {
  return *wait(screen, -1);
}

std::optional<Key> TtyTerminal::wait_key_or_input(const Screen& screen, int other) {
  return wait(screen, other);
}

std::optional<Key> TtyTerminal::wait(const Screen& screen, int other) {
  State& state = *state_;
  if (!state.active) throw std::logic_error("wait_key on a terminal already given back");
  state.model = screen;
  // Keys typed ahead (a pasted line, keys that came faster than the screen they answer) are
  // taken before the screen is drawn: it is drawn once no key is left, so that a line of typed
  // characters costs one frame, not one per character.
  bool drawn = false;
  std::string bytes;
  for (;;) {
    Decoded decoded = next_key(state.decoder, true);
    if (decoded.kind == Decoded::Kind::kNothing) {
      if (!drawn) {
        render(state);
        drawn = true;
        // A screen that cannot be shown, and a key whose answer could not be: the program would
        // run blind, holding its files.
        if (output_gone()) terminal_gone(*this);
      }
      if (take_resize()) {
        on_resize(state);
        continue;
      }
      if (take_stop_request()) {
        suspend(state, false);
        continue;
      }
      if (take_continued()) {  // stopped by another signal, with the terminal as it was
        take_again(state);
        continue;
      }
      const bool waiting_for_rest = awaits_more_bytes(state.decoder);
      // While the rest of a sequence is awaited, only the terminal is listened to.
      const Wait wait = wait_for_input(STDIN_FILENO, waiting_for_rest ? kEscWaitMs : -1,
                                       state.wait_mask, waiting_for_rest ? -1 : other);
      if (wait == Wait::kSignal) continue;
      if (wait == Wait::kOther) return std::nullopt;
      if (wait == Wait::kInput) {
        bytes.clear();
        const Input input = read_input(STDIN_FILENO, bytes);
        if (input == Input::kGone) terminal_gone(*this);
        feed(state.decoder, bytes);
        continue;
      }
      decoded = next_key(state.decoder, false);  // the pause has passed
    }
    if (decoded.kind == Decoded::Kind::kRefused) {
      if (decoded.refused != 0) state.refused = decoded.refused;
      ring_bell();
      continue;
    }
    if (decoded.kind != Decoded::Kind::kKey) continue;
    if (state.suspend_key != 0 &&
        decoded.key == char_key(static_cast<uint8_t>(state.suspend_key))) {
      suspend(state, true);
      continue;
    }
    if (too_small(state)) continue;
    // A key that came while the program waited: the output may have gone meanwhile. (One typed
    // ahead follows a screen asked after at its drawing.)
    if (drawn && output_gone()) terminal_gone(*this);
    return decoded.key;
  }
}

void TtyTerminal::tone(int hertz, int milliseconds) {
  if (!state_->active) return;
  std::string out;
  if (state_->type.linux_console) {
    out = "\x1b[10;" + std::to_string(hertz) + "]\x1b[11;" + std::to_string(milliseconds) + "]";
  }
  write_all(STDOUT_FILENO, out + "\a");
}

void TtyTerminal::stop_tone() {}

char32_t TtyTerminal::take_refused_character() {
  const char32_t refused = state_->refused;
  state_->refused = 0;
  return refused;
}

int64_t TtyTerminal::milliseconds_now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

}  // namespace console
