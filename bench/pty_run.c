// SPDX-License-Identifier: MIT
// Runs one program as a whole process and prints how long it took and its peak memory, for
// bench/run. The clock starts just before the fork and stops when the program has exited, or,
// when a script of screens is given, when the last screen's text has come out of the terminal.
//
// Usage: pty_run [-p] [-i IN] [-o OUT] [-t SECONDS] [-w TEXT | -k KEYS]... -- PROGRAM [ARG...]
//   -p        run PROGRAM in a fresh 80 x 25 pseudo-terminal (standard input, output and error)
//   -i IN     standard input from the file IN (without -p; else /dev/null)
//   -o OUT    standard output into the file OUT, created or emptied (without -p; else /dev/null)
//   -t SECS   give up after SECS seconds (default 30)
//   -w TEXT   (with -p) wait until the terminal's 80 x 25 screen shows TEXT on one row
//   -k KEYS   (with -p) type KEYS; \r, \e, \xNN and \\ stand for their bytes
// Steps run in the order given. With -w steps the program is killed after the last one has
// matched; otherwise it must exit with status 0.
// Prints one line: the wall-clock nanoseconds and the peak resident memory in KiB. Exits 0, or 1
// with a message (and the terminal's last output) when the program failed or timed out.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

enum { kMaxSteps = 64 };

struct Step {
  char kind;  // 'w' or 'k'
  const char* text;
};

static struct Step steps[kMaxSteps];
static int step_count;
static char* output;  // everything the terminal showed
static size_t output_size, output_capacity;

static void usage(void) {
  fprintf(stderr,
          "usage: pty_run [-p] [-i IN] [-o OUT] [-t SECONDS] [-w TEXT | -k KEYS]... -- "
          "PROGRAM [ARG...]\n");
  exit(2);
}

static double now_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e9 + (double)t.tv_nsec;
}

// KEYS with its escapes turned into bytes, in place; returns the length.
static size_t unescape(char* text) {
  size_t out = 0;
  for (size_t in = 0; text[in] != '\0'; ++in) {
    char c = text[in];
    if (c == '\\' && text[in + 1] != '\0') {
      char next = text[++in];
      if (next == 'r') {
        c = '\r';
      } else if (next == 'e') {
        c = 27;
      } else if (next == 'x' && text[in + 1] != '\0' && text[in + 2] != '\0') {
        char digits[3] = {text[in + 1], text[in + 2], '\0'};
        c = (char)strtol(digits, NULL, 16);
        in += 2;
      } else {
        c = next;
      }
    }
    text[out++] = c;
  }
  return out;
}

static void keep_output(const char* bytes, size_t size) {
  if (output_size + size > output_capacity) {
    output_capacity = (output_size + size) * 2;
    output = realloc(output, output_capacity);
    if (output == NULL) {
      perror("pty_run");
      exit(1);
    }
  }
  memcpy(output + output_size, bytes, size);
  output_size += size;
}

// The screen the terminal's output draws, as far as text goes: the ANSI sequences the programs
// send (cursor moves, clearing, inserting and deleting characters) are followed; attributes and
// modes are skipped; any character outside ASCII shows as '?'.
enum { kRows = 25, kColumns = 80 };
static char screen[kRows][kColumns + 1];
static int row, column;     // from 0
static size_t interpreted;  // bytes of `output` applied to `screen`

static void clear_screen(void) {
  for (int r = 0; r < kRows; ++r) {
    memset(screen[r], ' ', kColumns);
    screen[r][kColumns] = '\0';
  }
}

static int clamp(int value, int low, int high) {
  return value < low ? low : value > high ? high : value;
}

// Applies the CSI sequence with `parameters` and `final`.
static void control_sequence(const char* parameters, char final) {
  if (parameters[0] == '?' || parameters[0] == '>') return;  // modes
  int first = parameters[0] ? atoi(parameters) : 0;
  const char* semicolon = strchr(parameters, ';');
  int second = semicolon ? atoi(semicolon + 1) : 0;
  int count = first > 0 ? first : 1;
  switch (final) {
    case 'H':
    case 'f':
      row = clamp((first > 0 ? first : 1) - 1, 0, kRows - 1);
      column = clamp((second > 0 ? second : 1) - 1, 0, kColumns - 1);
      break;
    case 'A':
      row = clamp(row - count, 0, kRows - 1);
      break;
    case 'B':
      row = clamp(row + count, 0, kRows - 1);
      break;
    case 'C':
      column = clamp(column + count, 0, kColumns - 1);
      break;
    case 'D':
      column = clamp(column - count, 0, kColumns - 1);
      break;
    case 'G':
      column = clamp(count - 1, 0, kColumns - 1);
      break;
    case 'd':
      row = clamp(count - 1, 0, kRows - 1);
      break;
    case 'J':
      if (first == 2) clear_screen();
      break;
    case 'K':
      memset(screen[row] + column, ' ', (size_t)(kColumns - column));
      break;
    case '@':
      for (int c = kColumns - 1; c >= column; --c) {
        screen[row][c] = c - count >= column ? screen[row][c - count] : ' ';
      }
      break;
    case 'P':
      for (int c = column; c < kColumns; ++c) {
        screen[row][c] = c + count < kColumns ? screen[row][c + count] : ' ';
      }
      break;
    default:
      break;  // attributes and the rest
  }
}

// Applies what came out of the terminal since the last call; an unfinished sequence waits.
static void interpret(void) {
  while (interpreted < output_size) {
    const unsigned char c = (unsigned char)output[interpreted];
    size_t used = 1;
    if (c == 27) {
      if (interpreted + 1 >= output_size) return;
      const char kind = output[interpreted + 1];
      if (kind == '[') {
        size_t end = interpreted + 2;
        while (end < output_size && !(output[end] >= '@' && output[end] <= '~')) ++end;
        if (end >= output_size) return;
        char parameters[32] = "";
        size_t length = end - interpreted - 2;
        if (length < sizeof parameters) memcpy(parameters, output + interpreted + 2, length);
        parameters[length < sizeof parameters ? length : 0] = '\0';
        control_sequence(parameters, output[end]);
        used = end - interpreted + 1;
      } else if (kind == '(' || kind == ')') {
        if (interpreted + 2 >= output_size) return;
        used = 3;
      } else {
        used = 2;
      }
    } else if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      row = clamp(row + 1, 0, kRows - 1);
    } else if (c == '\b') {
      column = clamp(column - 1, 0, kColumns - 1);
    } else if (c >= 32 && (c < 0x80 || c >= 0xC0)) {  // a character (UTF-8 lead bytes count)
      screen[row][column] = c < 0x80 ? (char)c : '?';
      if (column < kColumns - 1) ++column;
    }
    interpreted += used;
  }
}

static int screen_shows(const char* text) {
  interpret();
  for (int r = 0; r < kRows; ++r) {
    if (strstr(screen[r], text) != NULL) return 1;
  }
  return 0;
}

static void show_last_output(void) {
  size_t from = output_size > 600 ? output_size - 600 : 0;
  fprintf(stderr, "last output of the terminal:\n");
  for (size_t i = from; i < output_size; ++i) {
    unsigned char c = (unsigned char)output[i];
    if (c >= 32 && c < 127) {
      fputc(c, stderr);
    } else if (c == '\n') {
      fputc('\n', stderr);
    } else {
      fprintf(stderr, "\\x%02x", c);
    }
  }
  fputc('\n', stderr);
}

static void write_all(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      perror("pty_run: typing");
      exit(1);
    }
    bytes += written;
    size -= (size_t)written;
  }
}

// Runs the script against the terminal `controller`; returns 0 when every wait was met before
// `deadline_ns`, 1 when the program ended first or time ran out.
static int run_script(int controller, double deadline_ns) {
  clear_screen();
  for (int i = 0; i < step_count; ++i) {
    if (steps[i].kind == 'k') {
      char* keys = strdup(steps[i].text);
      write_all(controller, keys, unescape(keys));
      free(keys);
      continue;
    }
    const char* text = steps[i].text;
    for (;;) {
      if (screen_shows(text)) break;
      const double left_ms = (deadline_ns - now_ns()) / 1e6;
      if (left_ms <= 0) {
        fprintf(stderr, "pty_run: timed out waiting for \"%s\"\n", text);
        return 1;
      }
      struct pollfd ready = {controller, POLLIN, 0};
      if (poll(&ready, 1, (int)left_ms + 1) < 0 && errno != EINTR) return 1;
      char buffer[65536];
      ssize_t got = read(controller, buffer, sizeof buffer);
      if (got > 0) {
        keep_output(buffer, (size_t)got);
      } else if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
        fprintf(stderr, "pty_run: the program ended before \"%s\"\n", text);
        return 1;
      }
    }
  }
  return 0;
}

int main(int argc, char** argv) {
  int in_terminal = 0;
  const char* in_path = "/dev/null";
  const char* out_path = "/dev/null";
  double timeout_s = 30;
  int option;
  while ((option = getopt(argc, argv, "+pi:o:t:w:k:")) != -1) {
    switch (option) {
      case 'p':
        in_terminal = 1;
        break;
      case 'i':
        in_path = optarg;
        break;
      case 'o':
        out_path = optarg;
        break;
      case 't':
        timeout_s = atof(optarg);
        break;
      case 'w':
      case 'k':
        if (step_count == kMaxSteps) usage();
        steps[step_count++] = (struct Step){(char)option, optarg};
        break;
      default:
        usage();
    }
  }
  if (optind >= argc || (step_count > 0 && !in_terminal)) usage();
  char** command = argv + optind;
  const int waits_for_screen = step_count > 0 && steps[step_count - 1].kind == 'w';

  int controller = -1;
  int terminal = -1;
  int in_fd = -1;
  int out_fd = -1;
  if (in_terminal) {
    struct winsize size = {.ws_row = 25, .ws_col = 80};
    if (openpty(&controller, &terminal, NULL, NULL, &size) != 0) {
      perror("pty_run: openpty");
      return 1;
    }
    fcntl(controller, F_SETFL, O_NONBLOCK);
  } else {
    in_fd = open(in_path, O_RDONLY);
    out_fd = open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in_fd < 0 || out_fd < 0) {
      perror("pty_run: opening the standard files");
      return 1;
    }
  }

  const double start = now_ns();
  pid_t child = fork();
  if (child < 0) {
    perror("pty_run: fork");
    return 1;
  }
  if (child == 0) {
    if (in_terminal) {
      setsid();
      ioctl(terminal, TIOCSCTTY, 0);
      dup2(terminal, STDIN_FILENO);
      dup2(terminal, STDOUT_FILENO);
      dup2(terminal, STDERR_FILENO);
      close(controller);
    } else {
      dup2(in_fd, STDIN_FILENO);
      dup2(out_fd, STDOUT_FILENO);
    }
    execvp(command[0], command);
    perror(command[0]);
    _exit(127);
  }
  if (in_terminal) close(terminal);

  int failed = 0;
  double end = 0;
  if (in_terminal) {
    failed = run_script(controller, start + timeout_s * 1e9);
    end = now_ns();
    // Without a last screen to wait for, the terminal is read until the program has gone, so
    // that it never blocks on a full terminal.
    while (!failed && !waits_for_screen) {
      struct pollfd ready = {controller, POLLIN, 0};
      poll(&ready, 1, 100);
      char buffer[65536];
      ssize_t got = read(controller, buffer, sizeof buffer);
      if (got > 0) {
        keep_output(buffer, (size_t)got);
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        break;
      }
    }
    if (failed) show_last_output();
  }
  if (waits_for_screen || failed) kill(child, SIGKILL);
  int status = 0;
  struct rusage usage_of_child;
  while (wait4(child, &status, 0, &usage_of_child) < 0) {
    if (errno != EINTR) {
      perror("pty_run: wait4");
      return 1;
    }
  }
  if (!waits_for_screen) {
    end = now_ns();
    if (!failed && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
      fprintf(stderr, "pty_run: %s ended with status %d\n", command[0],
              WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
      failed = 1;
    }
  }
  if (failed) return 1;
  printf("%.0f %ld\n", end - start, usage_of_child.ru_maxrss);
  return 0;
}
