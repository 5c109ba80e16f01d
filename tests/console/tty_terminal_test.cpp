// SPDX-License-Identifier: MIT
#include "console/tty_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/tty_terminal_type.h"

namespace console {
namespace {

// How taking over the terminal ended in the child.
enum ChildEnd { kTookOver = 10, kOutOfMemory = 11, kRuntimeError = 12, kOtherError = 13 };

// The process's address space in bytes now, from /proc.
rlim_t address_space_now() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  }
  return 0;
}

// Runs `body` in a child whose standard input and output are a fresh pseudo-terminal and whose
// memory has run out: the address space may not grow and the heap is used up. The message of a
// std::runtime_error comes back through `message`; returns how `body` ended (a ChildEnd).
int run_without_memory(const std::function<void()>& body, std::string& message) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return -1;
  int controller = -1, terminal = -1;
  if (openpty(&controller, &terminal, nullptr, nullptr, nullptr) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    dup2(terminal, STDIN_FILENO);
    dup2(terminal, STDOUT_FILENO);
    setenv("TERM", "xterm", 1);
    malloc_trim(0);  // no free memory at the top of the heap to serve from
    const rlim_t limit = address_space_now();
    const rlimit no_growth{limit, limit};
    setrlimit(RLIMIT_AS, &no_growth);
    // Large blocks first, then ever smaller ones down to every size the allocator keeps lists
    // of, until a round finds none left (small chunks merge into larger ones when a round runs
    // out). The heap grows by no more than a request needs, so that the last of the address
    // space is taken too.
    mallopt(M_TOP_PAD, 0);
    static void* blocks[1 << 16];
    size_t count = 0;
    auto take_all = [&](size_t block) {
      while (count < std::size(blocks) && (blocks[count] = malloc(block)) != nullptr) ++count;
    };
    for (size_t before = 1; before != count;) {
      before = count;
      for (size_t block = size_t{1} << 16; block > 1024; block /= 2) take_all(block);
      for (size_t block = 1024; block >= 8; block -= 8) take_all(block);
    }
    int end = kOtherError;
    try {
      body();
      end = kTookOver;
    } catch (const std::bad_alloc&) {
      end = kOutOfMemory;
    } catch (const std::runtime_error& error) {
      ssize_t ignored =
          write(pipe_ends[1], error.what(), std::char_traits<char>::length(error.what()));
      (void)ignored;
      end = kRuntimeError;
    } catch (...) {
    }
    _exit(end);
  }
  close(pipe_ends[1]);
  close(terminal);
  char buffer[256];
  ssize_t got;
  while ((got = read(pipe_ends[0], buffer, sizeof buffer)) > 0) message.append(buffer, got);
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  close(controller);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Memory that runs out while the terminal is taken over is told as such, never as a terminal
// type that cannot be used and never as a crash. (Taking over needs little: where the allocator
// still finds a piece for it, it takes over.)
TEST(TtyTerminal, MemoryRunningOutAtTheStartIsOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs an address space without a limit";
#endif
  std::string message;
  const int end = run_without_memory([] { TtyTerminal taken; }, message);
  EXPECT_TRUE(end == kOutOfMemory || end == kTookOver) << "ended " << end << ": " << message;
}

// Takes over a fresh pseudo-terminal in a child started with `blocked` as its signal mask and
// gives it back; exits 0 when the mask is then as it was, 1 when it is not, 2 when the terminal
// could not be taken over.
int mask_after_give_back(const std::vector<int>& blocked) {
  int controller = -1, terminal = -1;
  if (openpty(&controller, &terminal, nullptr, nullptr, nullptr) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    dup2(terminal, STDIN_FILENO);
    dup2(terminal, STDOUT_FILENO);
    setenv("TERM", "xterm", 1);
    sigset_t before;
    sigemptyset(&before);
    for (int signal_number : blocked) sigaddset(&before, signal_number);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    try {
      TtyTerminal taken;
      taken.restore();
    } catch (...) {
      _exit(2);
    }
    sigset_t after;
    sigprocmask(SIG_SETMASK, nullptr, &after);
    for (int signal_number = 1; signal_number <= SIGRTMAX; ++signal_number) {
      if (sigismember(&before, signal_number) != sigismember(&after, signal_number)) _exit(1);
    }
    _exit(0);
  }
  close(terminal);
  int status = 0;
  waitpid(child, &status, 0);
  close(controller);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The shell, or the program a hand-over starts in place of this one, inherits the signal mask:
// the terminal gives it back exactly as it found it, whatever was blocked before.
TEST(TtyTerminal, GivingBackRestoresTheSignalMask) {
  struct Case {
    const char* name;
    std::vector<int> blocked;
  };
  const Case cases[] = {{"nothing", {}},
                        {"SIGWINCH", {SIGWINCH}},
                        {"SIGUSR1", {SIGUSR1}},
                        {"SIGWINCH and SIGUSR1", {SIGWINCH, SIGUSR1}},
                        {"SIGTSTP and SIGCONT", {SIGTSTP, SIGCONT}}};
  for (const Case& blocked : cases) {
    EXPECT_EQ(mask_after_give_back(blocked.blocked), 0) << "blocked before: " << blocked.name;
  }
}

// When the terminal's output goes away for good.
enum class OutputGone {
  kBeforeTheWait,  // before the program next shows its screen and waits for a key
  kDuringTheWait,  // while the program waits; a key comes after it
};

// Runs a TtyTerminal in a child whose standard input and output are two pseudo-terminals, takes
// the output one away (its controlling side closed: every write fails with EIO) at `when`, and
// tells how the child ended: its exit status, 200 when wait_key returned a key, -1 when it was
// still running after 10 seconds (it is then killed).
int end_after_output_gone(OutputGone when) {
  int input_controller = -1, input_terminal = -1;
  int output_controller = -1, output_terminal = -1;
  int ready[2];
  winsize size{};
  size.ws_row = kRows;
  size.ws_col = kColumns;
  if (openpty(&input_controller, &input_terminal, nullptr, nullptr, nullptr) != 0 ||
      openpty(&output_controller, &output_terminal, nullptr, nullptr, &size) != 0 ||
      pipe(ready) != 0) {
    return -2;
  }
  // The terminal's modes go to its output side: the input side is made raw here, so a key
  // reaches the child at once.
  termios modes{};
  tcgetattr(input_terminal, &modes);
  cfmakeraw(&modes);
  tcsetattr(input_terminal, TCSANOW, &modes);
  pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    close(input_controller);
    close(output_controller);
    dup2(input_terminal, STDIN_FILENO);
    dup2(output_terminal, STDOUT_FILENO);
    setenv("TERM", "xterm", 1);
    TtyTerminal terminal;
    Screen screen;
    if (when == OutputGone::kDuringTheWait) terminal.show(screen);
    ssize_t ignored = write(ready[1], "R", 1);
    (void)ignored;
    if (when == OutputGone::kBeforeTheWait) {
      char go = 0;
      ignored = read(STDIN_FILENO, &go, 1);  // the parent's key, once the output is gone
    }
    terminal.wait_key(screen);
    _exit(200);
  }
  close(ready[1]);
  close(input_terminal);
  close(output_terminal);
  char byte = 0;
  const bool child_ready = read(ready[0], &byte, 1) == 1;
  close(ready[0]);
  // Whatever the child drew goes, then the output terminal with it.
  fcntl(output_controller, F_SETFL, O_NONBLOCK);
  char drained[4096];
  while (read(output_controller, drained, sizeof drained) > 0) {
  }
  close(output_controller);
  if (child_ready) {
    usleep(100 * 1000);  // the child sleeps for input by now
    ssize_t ignored = write(input_controller, "x", 1);
    (void)ignored;
  }
  int status = 0;
  for (int tenth = 0; tenth < 100; ++tenth) {
    if (waitpid(child, &status, WNOHANG) == child) {
      close(input_controller);
      return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
    }
    usleep(100 * 1000);
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  close(input_controller);
  return -1;
}

// A terminal whose every write fails is gone for good: the program ends as on a hang-up (its
// files closed and its locks let go by the end of the process) instead of going on blind, and
// takes no key it could not show the answer to.
TEST(TtyTerminal, OutputGoneForGoodEndsAsOnAHangUp) {
  EXPECT_EQ(end_after_output_gone(OutputGone::kBeforeTheWait), 128 + SIGHUP);
  EXPECT_EQ(end_after_output_gone(OutputGone::kDuringTheWait), 128 + SIGHUP);
}

// A screen with `text` at the start of `row` and nothing else (a text of its own row is drawn
// whole, not as the cells it changes of another).
Screen screen_showing(const std::string& text, int row) {
  Screen screen;
  for (size_t i = 0; i < text.size() && i < kColumns; ++i) {
    screen.at(row, static_cast<int>(i) + 1).code = static_cast<uint8_t>(text[i]);
  }
  return screen;
}

// Runs a TtyTerminal in a child on a fresh pseudo-terminal, types `keys` there in one piece
// before the child's first wait, and has the child wait for as many keys, showing "SCREEN n"
// on row n + 1 before its wait for key n (from 0) and "DONE" after the last. Returns everything the
// terminal received and the keys the child took, or "failed: ..." when the child did not end as it
// should.
std::string output_for_keys_typed_ahead(const std::string& keys, std::string& keys_taken) {
  int controller = -1, terminal = -1;
  int constructed[2], taken[2];
  winsize size{};
  size.ws_row = kRows;
  size.ws_col = kColumns;
  if (openpty(&controller, &terminal, nullptr, nullptr, &size) != 0 || pipe(constructed) != 0 ||
      pipe(taken) != 0) {
    return "failed: no terminal";
  }
  pid_t child = fork();
  if (child == 0) {
    close(controller);
    close(constructed[0]);
    close(taken[0]);
    dup2(terminal, STDIN_FILENO);
    dup2(terminal, STDOUT_FILENO);
    setenv("TERM", "xterm", 1);
    TtyTerminal tty;
    ssize_t ignored = write(constructed[1], "R", 1);  // raw now: the keys may come
    std::string got;
    for (size_t n = 0; n < keys.size(); ++n) {
      const Key key =
          tty.wait_key(screen_showing("SCREEN " + std::to_string(n), static_cast<int>(n) + 1));
      got += static_cast<char>(key.code);
    }
    tty.show(screen_showing("DONE", kRows - 1));
    ignored = write(taken[1], got.data(), got.size());
    (void)ignored;
    tty.restore();
    _exit(0);
  }
  close(terminal);
  close(constructed[1]);
  close(taken[1]);
  char byte = 0;
  std::string output;
  if (read(constructed[0], &byte, 1) == 1) {
    ssize_t ignored = write(controller, keys.data(), keys.size());
    (void)ignored;
  }
  char buffer[4096];
  for (ssize_t got; (got = read(controller, buffer, sizeof buffer)) > 0;)
    output.append(buffer, got);
  for (ssize_t got; (got = read(taken[0], buffer, sizeof buffer)) > 0;)
    keys_taken.append(buffer, got);
  int status = 0;
  waitpid(child, &status, 0);
  close(controller);
  close(constructed[0]);
  close(taken[0]);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "failed: the child did not end";
  return output;
}

// Keys typed ahead (a pasted line) are each taken, but the screens that answer all but the last
// are never drawn: a line costs one frame, not one per character.
TEST(TtyTerminal, KeysTypedAheadAreAnsweredByOneFrame) {
  std::string taken;
  const std::string output = output_for_keys_typed_ahead("abc", taken);
  ASSERT_EQ(output.rfind("failed", 0), std::string::npos) << output;
  EXPECT_EQ(taken, "abc");
  EXPECT_NE(output.find("SCREEN 0"), std::string::npos) << "the screen before the first key";
  EXPECT_EQ(output.find("SCREEN 1"), std::string::npos) << "a screen no key waited for";
  EXPECT_EQ(output.find("SCREEN 2"), std::string::npos) << "a screen no key waited for";
  EXPECT_NE(output.find("DONE"), std::string::npos) << "the screen after the last key";
}

// Everything a TtyTerminal on a fresh pseudo-terminal of type xterm sends when it shows a
// screen holding a double-line corner and an é and gives the terminal back, with LANG set to
// `lang` (LC_ALL and LC_CTYPE unset); "failed" when the child did not end as it should.
std::string output_in_locale(const char* lang) {
  int controller = -1, terminal = -1;
  winsize size{};
  size.ws_row = kRows;
  size.ws_col = kColumns;
  if (openpty(&controller, &terminal, nullptr, nullptr, &size) != 0) return "failed";
  pid_t child = fork();
  if (child == 0) {
    close(controller);
    dup2(terminal, STDIN_FILENO);
    dup2(terminal, STDOUT_FILENO);
    setenv("TERM", "xterm", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", lang, 1);
    TtyTerminal tty;
    Screen screen = screen_showing("CLIENTS", 1);
    screen.at(3, 1).code = 0xC9;  // the double-line corner
    screen.at(3, 2).code = 0x82;  // é
    tty.show(screen);
    tty.restore();
    _exit(0);
  }
  close(terminal);
  std::string output;
  char buffer[4096];
  for (ssize_t got; (got = read(controller, buffer, sizeof buffer)) > 0;)
    output.append(buffer, got);
  int status = 0;
  waitpid(child, &status, 0);
  close(controller);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "failed";
  return output;
}

// The glyphs go out in the character set of the user's locale: UTF-8 in a UTF-8 locale; in the
// C locale plain ASCII, the corner drawn with the terminal's line-drawing characters.
TEST(TtyTerminal, GlyphsAreWrittenInTheLocalesCharacterSet) {
  const std::string utf8 = output_in_locale("C.UTF-8");
  EXPECT_NE(utf8.find("\xe2\x95\x94\xc3\xa9"), std::string::npos) << testing::PrintToString(utf8);
  const std::string ascii = output_in_locale("C");
  ASSERT_NE(ascii, "failed");
  EXPECT_EQ(std::count_if(ascii.begin(), ascii.end(),
                          [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; }),
            0)
      << testing::PrintToString(ascii);
  EXPECT_NE(ascii.find("\x1b(0l\x1b(Be"), std::string::npos) << testing::PrintToString(ascii);
}

// A wait for a key or another descriptor, in a child on a fresh pseudo-terminal: the first wait
// ends for the descriptor alone, the second, with the descriptor read, for the key typed then; a
// character typed that the PC cannot show is rung for and told afterwards. What the child saw
// comes back as text: "input" or the key, for each wait, then the refused code point.
std::string waits_for_key_or_input() {
  int controller = -1, terminal = -1;
  int other[2], step[2], seen[2];
  winsize size{};
  size.ws_row = kRows;
  size.ws_col = kColumns;
  if (openpty(&controller, &terminal, nullptr, nullptr, &size) != 0 || pipe(other) != 0 ||
      pipe(step) != 0 || pipe(seen) != 0) {
    return "failed: no terminal";
  }
  pid_t child = fork();
  if (child == 0) {
    close(controller);
    dup2(terminal, STDIN_FILENO);
    dup2(terminal, STDOUT_FILENO);
    setenv("TERM", "xterm", 1);
    TtyTerminal tty;
    ssize_t ignored = write(step[1], "R", 1);
    std::string got;
    const Screen screen;
    for (int wait = 0; wait < 2; ++wait) {
      const std::optional<Key> key = tty.wait_key_or_input(screen, other[0]);
      if (key) {
        got += std::string(1, static_cast<char>(key->code)) + " ";
      } else {
        char byte = 0;
        ignored = read(other[0], &byte, 1);
        got += "input ";
        ignored = write(step[1], "W", 1);
      }
    }
    const char32_t refused = tty.take_refused_character();
    const char32_t again = tty.take_refused_character();  // forgotten once asked
    got += std::to_string(refused) + " " + std::to_string(again);
    ignored = write(seen[1], got.data(), got.size());
    (void)ignored;
    tty.restore();
    _exit(0);
  }
  close(terminal);
  close(seen[1]);
  char byte = 0;
  if (read(step[0], &byte, 1) == 1) {
    ssize_t ignored = write(other[1], "!", 1);  // the other descriptor first
    if (read(step[0], &byte, 1) == 1)
      ignored = write(controller,
                      "\xe2\x82\xac"
                      "x",
                      4);  // € x
    (void)ignored;
  }
  std::string result;
  char buffer[256];
  for (ssize_t got; (got = read(seen[0], buffer, sizeof buffer)) > 0;) result.append(buffer, got);
  int status = 0;
  waitpid(child, &status, 0);
  close(controller);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "failed: the child did not end";
  return result;
}

TEST(TtyTerminal, AWaitForAKeyOrAnotherDescriptorEndsForWhicheverComes) {
  EXPECT_EQ(waits_for_key_or_input(), "input x " + std::to_string(0x20AC) + " 0");
}

}  // namespace
}  // namespace console
