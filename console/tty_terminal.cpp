#include "console/tty_terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// ncurses last: its macros (move, clear, erase, timeout, ...) must not reach the headers above.
#include <curses.h>

#include "console/cp437.h"
#include "console/key_decoder.h"
#include "console/tty_screen_mode.h"
#include "console/tty_terminal_type.h"
#include "console/word_wrap.h"

namespace console {
namespace {

constexpr int kEscWaitMs = 30;  // how long an ESC or an unfinished sequence waits for more bytes
constexpr std::string_view kEnlargeNotice = "Please enlarge the terminal to 80 x 25";

// Escape sequences written straight to the terminal.
constexpr std::string_view kUnderlineCursor = "\x1b[4 q";  // DECSCUSR
constexpr std::string_view kBlockCursor = "\x1b[2 q";
constexpr std::string_view kDefaultCursor = "\x1b[0 q";
constexpr std::string_view kLinuxUnderlineCursor = "\x1b[?2c";  // the Linux console's own
constexpr std::string_view kLinuxHalfBlockCursor = "\x1b[?4c";
constexpr std::string_view kLinuxDefaultCursor = "\x1b[?0c";
constexpr char kSignalResetXterm[] = "\x1b[0m\x1b[?25h\x1b[0 q\r\n";
// The Linux console also gets its bell's pitch and length back.
constexpr char kSignalResetLinux[] = "\x1b[0m\x1b[?25h\x1b[?0c\x1b[10]\x1b[11]\r\n";
constexpr std::string_view kLinuxDefaultBell = "\x1b[10]\x1b[11]";

// What a signal handler needs to give the terminal back. A handler reaches no object, so this
// one record is file-wide; it is filled before the handlers are installed and only read by them.
struct SignalRestore {
  volatile sig_atomic_t armed = 0;
  volatile sig_atomic_t last_row = kRows;  // the cursor row last shown, for the shell after us
  int in_fd = STDIN_FILENO;
  int out_fd = STDOUT_FILENO;
  bool linux_console = false;
  termios saved{};
  bool winch_was_blocked = false;  // whether SIGWINCH was blocked before the program blocked it
};
SignalRestore signal_restore;

// Signals after which the program ends with 128 + the signal number.
constexpr int kTerminatingSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};
// Signals the program dies of, as it would have, with the terminal given back first.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Every other signal whose default action ends the process: handled like the fatal ones while
// it has that default action. The real-time signals are added at run time.
constexpr int kOtherEndingSignals[] = {SIGTRAP, SIGSYS,    SIGXCPU, SIGXFSZ,   SIGUSR1,
                                       SIGUSR2, SIGALRM,   SIGPIPE, SIGVTALRM, SIGPROF,
                                       SIGIO,   SIGSTKFLT, SIGPWR};
struct sigaction previous_actions[NSIG];
bool handled[NSIG];  // the signals whose action install_signal_handlers() replaced

void write_all(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    size -= static_cast<size_t>(written);
  }
}

// Async-signal-safe: plain writes and tcsetattr only. Returns whether it gave the terminal back
// (it had not been given back already).
bool restore_from_signal() {
  if (!signal_restore.armed) return false;
  signal_restore.armed = 0;
  // Below the program's last output, where the end of a normal run leaves the cursor too.
  char position[] = "\x1b[00;1H";
  const int row = signal_restore.last_row;
  position[2] = static_cast<char>('0' + row / 10 % 10);
  position[3] = static_cast<char>('0' + row % 10);
  write_all(signal_restore.out_fd, position, sizeof position - 1);
  if (signal_restore.linux_console) {
    write_all(signal_restore.out_fd, kSignalResetLinux, sizeof kSignalResetLinux - 1);
  } else {
    write_all(signal_restore.out_fd, kSignalResetXterm, sizeof kSignalResetXterm - 1);
  }
  tcsetattr(signal_restore.in_fd, TCSANOW, &signal_restore.saved);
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
  // of SIGWINCH along with the terminal, for whatever the previous action does next.
  if (restore_from_signal() && !signal_restore.winch_was_blocked) {
    sigdelset(&static_cast<ucontext_t*>(context)->uc_sigmask, SIGWINCH);
  }
  sigaction(signal_number, &previous_actions[signal_number], nullptr);
  // Anything but a recurring fault is sent again; it stays blocked until the handler returns and
  // then meets the action it had before.
  if (!recurs_by_itself(signal_number, *info)) raise(signal_number);
  errno = saved_errno;
}

void install_handler(int signal_number, const struct sigaction& action) {
  handled[signal_number] = sigaction(signal_number, &action, &previous_actions[signal_number]) == 0;
}

// Installs the ending handler where the signal still has its default action: one that is
// ignored or caught by someone else does not end the process, and must not start to.
void install_ending_handler_if_default(int signal_number, const struct sigaction& action) {
  struct sigaction current {};
  if (sigaction(signal_number, nullptr, &current) != 0) return;
  if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL) {
    install_handler(signal_number, action);
  }
}

void install_signal_handlers() {
  struct sigaction terminating {};
  terminating.sa_handler = on_terminating_signal;
  sigfillset(&terminating.sa_mask);
  for (int signal_number : kTerminatingSignals) install_handler(signal_number, terminating);

  struct sigaction ending {};
  ending.sa_sigaction = on_ending_signal;
  ending.sa_flags = SA_SIGINFO;
  sigfillset(&ending.sa_mask);
  for (int signal_number : kFatalSignals) install_handler(signal_number, ending);
  for (int signal_number : kOtherEndingSignals) {
    install_ending_handler_if_default(signal_number, ending);
  }
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    install_ending_handler_if_default(signal_number, ending);
  }
}

void remove_signal_handlers() {
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (!handled[signal_number]) continue;
    sigaction(signal_number, &previous_actions[signal_number], nullptr);
    handled[signal_number] = false;
  }
}

// ncurses needs a UTF-8 character type to draw the PC glyphs. Only LC_CTYPE is touched, so
// number formatting keeps the "C" locale's decimal point.
void use_utf8_character_type() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// The closest ncurses rendition of a PC attribute byte: bright foreground bold, any background
// reverse, blink bit blink, black on black invisible.
attr_t curses_attribute(uint8_t attribute) {
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  attr_t result = A_NORMAL;
  if (foreground == 0 && background == 0) return A_INVIS;
  if (background != 0) result |= A_REVERSE;
  if (foreground & 0x08) result |= A_BOLD;
  if (attribute & 0x80) result |= A_BLINK;
  return result;
}

}  // namespace

struct TtyTerminal::State {
  SCREEN* curses = nullptr;
  WINDOW* window = nullptr;
  bool active = false;
  bool linux_console = false;
  termios saved{};        // the modes the terminal had before
  sigset_t saved_mask{};  // the signal mask the program was started with
  sigset_t wait_mask{};   // the mask while waiting for input: SIGWINCH unblocked
  KeyDecoder decoder;
  Screen model;             // the last screen shown: repainted after a resize
  bool too_small = false;   // the notice is shown instead of the model
  int cursor_visible = -1;  // as last sent: -1 unknown, 0 hidden, 1 shown
  int cursor_shape = -1;    // as last sent: -1 unknown, else a CursorShape
};

namespace {

using State = TtyTerminal::State;

void send(std::string_view bytes) {
  write_all(STDOUT_FILENO, bytes.data(), bytes.size());
}

void send_cursor_shape(State& state, CursorShape shape) {
  if (state.cursor_shape == static_cast<int>(shape)) return;
  state.cursor_shape = static_cast<int>(shape);
  bool underline = shape == CursorShape::kUnderline;
  if (state.linux_console) {
    send(underline ? kLinuxUnderlineCursor : kLinuxHalfBlockCursor);
  } else {
    send(underline ? kUnderlineCursor : kBlockCursor);
  }
}

void set_cursor_visible(State& state, bool visible) {
  if (state.cursor_visible == static_cast<int>(visible)) return;
  state.cursor_visible = visible;
  curs_set(visible ? 1 : 0);
  // Showing or hiding may reset the shape (the Linux console's cnorm does): send it again.
  state.cursor_shape = -1;
}

bool terminal_too_small() {
  return LINES < kRows || COLS < kColumns;
}

void draw_notice(State& state) {
  const int rows = std::min(LINES, kRows);
  const int columns = std::min(COLS, kColumns);
  wresize(state.window, rows, columns);
  werase(state.window);
  const std::vector<std::string> lines = wrap_words(kEnlargeNotice, columns);
  for (int row = 0; row < rows && row < static_cast<int>(lines.size()); ++row) {
    const std::string& line = lines[static_cast<size_t>(row)];
    mvwaddnstr(state.window, row, 0, line.data(), static_cast<int>(line.size()));
  }
  set_cursor_visible(state, false);
  wnoutrefresh(state.window);
  doupdate();
}

// Hands ncurses every cell; it sends only what differs from what the terminal shows.
void draw_model(State& state) {
  const Screen& screen = state.model;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = screen.at(row, column);
      wchar_t glyph[2] = {static_cast<wchar_t>(cp437_to_unicode(cell.code)), L'\0'};
      cchar_t curses_cell{};
      setcchar(&curses_cell, glyph, curses_attribute(cell.attribute), 0, nullptr);
      mvwadd_wch(state.window, row - 1, column - 1, &curses_cell);
    }
  }
  wmove(state.window, screen.cursor_row - 1, screen.cursor_column - 1);
  set_cursor_visible(state, screen.cursor_visible);
  wnoutrefresh(state.window);
  doupdate();
  send_cursor_shape(state, screen.cursor_shape);
}

// The row of the last screen shown where the cursor stands, within the terminal.
int last_cursor_row(const State& state) {
  return std::min(state.model.cursor_row, LINES > 0 ? LINES : kRows);
}

void render(State& state) {
  signal_restore.last_row = last_cursor_row(state);
  if (state.too_small) {
    draw_notice(state);
  } else {
    draw_model(state);
  }
}

void on_resize(State& state) {
  state.too_small = terminal_too_small();
  if (!state.too_small) {
    wresize(state.window, kRows, kColumns);
    mvwin(state.window, 0, 0);
    clearok(curscr, TRUE);  // the terminal may have kept, moved or dropped anything
  }
  render(state);
}

void ring_bell() {
  send("\a");
}

// SIGWINCH stays blocked while the program runs and is unblocked only while it sleeps in
// wait_for_input(): ncurses' handler can then only run inside that sleep, never between the look
// for a resize and the sleep, where it would be seen only at the next key.
void block_winch(State& state) {
  sigset_t winch;
  sigemptyset(&winch);
  sigaddset(&winch, SIGWINCH);
  pthread_sigmask(SIG_BLOCK, &winch, &state.saved_mask);
  state.wait_mask = state.saved_mask;
  sigdelset(&state.wait_mask, SIGWINCH);
  signal_restore.winch_was_blocked = sigismember(&state.saved_mask, SIGWINCH) == 1;
}

// Puts the signal mask back as the program found it, for the shell or the program started next
// (a started program inherits the mask).
void unblock_winch(const State& state) {
  pthread_sigmask(SIG_SETMASK, &state.saved_mask, nullptr);
}

// How a sleep in wait_for_input() ended.
enum class Wait { kInput, kSignal, kTimedOut };

// Sleeps until standard input has something to read or has gone away, a signal (a resize) came,
// or `timeout_ms` passed (-1: no limit). A SIGWINCH that came before is pending and ends the
// sleep at once.
Wait wait_for_input(const State& state, int timeout_ms) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  const timespec limit{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000000L};
  const int ready = ppoll(&input, 1, timeout_ms < 0 ? nullptr : &limit, &state.wait_mask);
  if (ready > 0) return Wait::kInput;
  return ready == 0 ? Wait::kTimedOut : Wait::kSignal;
}

// The terminal has gone away (end of input, hang-up, output that fails for good): the same end
// as SIGHUP.
[[noreturn]] void terminal_gone(TtyTerminal& terminal) {
  terminal.restore();
  _exit(128 + SIGHUP);
}

// After a sleep that ended for input but no byte could be read: whether the terminal has gone
// away. A byte that is there after all is handed to the decoder.
bool input_gone(State& state) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, 0) <= 0) return false;  // nothing there any more
  if (input.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
  char byte = 0;
  ssize_t got = ::read(STDIN_FILENO, &byte, 1);
  if (got == 1) feed(state.decoder, std::string_view(&byte, 1));
  return got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN);
}

// Whether the terminal's output has gone for good: a write of nothing fails (EIO once the
// terminal is hung up or its other side closed). ncurses drops what it cannot write without a
// word, so this is asked of the terminal itself; it sends no byte.
bool output_gone() {
  for (;;) {
    if (::write(STDOUT_FILENO, "", 0) == 0) return false;
    if (errno != EINTR) return errno != EAGAIN;
  }
}

// Throws what keeps the terminal type `term` from showing the screen, if anything does.
void require_usable_terminal_type(const char* term) {
  const std::string quoted = std::string("\"") + (term != nullptr ? term : "") + "\"";
  switch (check_terminal_type(term, STDOUT_FILENO)) {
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

}  // namespace

TtyTerminal::TtyTerminal() : state_(std::make_unique<State>()) {
  State& state = *state_;
  if (tcgetattr(STDIN_FILENO, &state.saved) != 0) {
    throw std::runtime_error("standard input is not a terminal");
  }
  if (!isatty(STDOUT_FILENO)) throw std::runtime_error("standard output is not a terminal");
  use_utf8_character_type();
  const char* term = std::getenv("TERM");
  require_usable_terminal_type(term);
  state.linux_console = term != nullptr && std::string_view(term) == "linux";

  signal_restore.saved = state.saved;
  signal_restore.linux_console = state.linux_console;
  block_winch(state);
  signal_restore.armed = 1;
  install_signal_handlers();  // before ncurses, which then leaves these signals alone

  state.curses = newterm(nullptr, stdout, stdin);
  if (state.curses == nullptr) {  // the type has just been found usable: memory ran out
    signal_restore.armed = 0;
    remove_signal_handlers();
    unblock_winch(state);
    throw std::bad_alloc();
  }
  state.active = true;
  // Draw on the terminal's own screen, not the alternate one, so what the program leaves there
  // stays after it ends or hands over, as on the PC.
  use_normal_screen();
  raw();
  noecho();
  nonl();
  // Keep the eighth bit of typed UTF-8.
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) == 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(ISTRIP);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    def_prog_mode();
  }
  state.window = newwin(std::min(LINES, kRows), std::min(COLS, kColumns), 0, 0);
  if (state.window == nullptr) {
    restore();
    throw std::bad_alloc();
  }
  keypad(state.window, FALSE);  // raw bytes: the key decoder knows more terminals than terminfo
  wtimeout(state.window, 0);    // wgetch only takes what is there: wait_for_input() sleeps
  state.too_small = terminal_too_small();
}

TtyTerminal::~TtyTerminal() {
  restore();
}

void TtyTerminal::restore() {
  State& state = *state_;
  if (!state.active) return;
  state.active = false;
  delwin(state.window);
  state.window = nullptr;
  curs_set(1);
  const int last_row = last_cursor_row(state);
  endwin();
  // endwin() puts the cursor back where it stood before the program began; what follows (the
  // shell's prompt, a message) belongs below the program's last output instead.
  if (!state.too_small) send("\x1b[" + std::to_string(last_row) + ";1H");
  send(state.linux_console ? kLinuxDefaultCursor : kDefaultCursor);
  if (state.linux_console) send(kLinuxDefaultBell);
  tcsetattr(STDIN_FILENO, TCSANOW, &state.saved);
  signal_restore.armed = 0;
  remove_signal_handlers();
  delscreen(state.curses);
  state.curses = nullptr;
  unblock_winch(state);
}

void TtyTerminal::show(const Screen& screen) {
  State& state = *state_;
  if (!state.active) return;
  state.model = screen;
  render(state);
}

Key TtyTerminal::wait_key(const Screen& screen) {
  State& state = *state_;
  if (!state.active) throw std::logic_error("wait_key on a terminal already given back");
  show(screen);
  // A screen that cannot be shown, and a key whose answer could not be: the program would run
  // blind, holding its files.
  if (output_gone()) terminal_gone(*this);
  bool woke_for_input = false;  // the last sleep ended because input was there
  for (;;) {
    Decoded decoded = next_key(state.decoder, true);
    if (decoded.kind == Decoded::Kind::kNothing) {
      const bool waiting_for_rest = awaits_more_bytes(state.decoder);
      // What is there already, a resize included: ncurses turns the SIGWINCH its handler saw
      // during the sleep into KEY_RESIZE.
      const int input = wgetch(state.window);
      if (input == KEY_RESIZE) {
        on_resize(state);
        continue;
      }
      if (input != ERR) {
        char byte = static_cast<char>(input);
        feed(state.decoder, std::string_view(&byte, 1));
        continue;
      }
      if (woke_for_input) {  // input was there but made no byte: an end, or a pause passed
        woke_for_input = false;
        if (!waiting_for_rest) {
          if (input_gone(state)) terminal_gone(*this);
          continue;
        }
      } else {
        const Wait wait = wait_for_input(state, waiting_for_rest ? kEscWaitMs : -1);
        woke_for_input = wait == Wait::kInput;
        if (wait != Wait::kTimedOut) continue;
      }
      decoded = next_key(state.decoder, false);  // the pause has passed
    }
    if (decoded.kind == Decoded::Kind::kRefused) {
      ring_bell();
      continue;
    }
    if (decoded.kind != Decoded::Kind::kKey || state.too_small) continue;
    if (output_gone()) terminal_gone(*this);
    return decoded.key;
  }
}

void TtyTerminal::tone(int hertz, int milliseconds) {
  if (!state_->active) return;
  if (state_->linux_console) {
    send("\x1b[10;" + std::to_string(hertz) + "]\x1b[11;" + std::to_string(milliseconds) + "]");
  }
  ring_bell();
}

void TtyTerminal::stop_tone() {}

int64_t TtyTerminal::milliseconds_now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

}  // namespace console
