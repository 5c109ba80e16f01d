// SPDX-License-Identifier: MIT
// The least a program must do for a split as TORVALK's user meets it: bench/run's reference for
// the split and for TORVALK's start-up. In the terminal it is started in, it reads the terminal's
// description (terminfo), takes the terminal (raw mode, the keypad in transmit mode) with handlers
// that give it back on the signals that would leave it raw or stopped in raw mode, and shows the
// five questions of a split as TORVALK words them, taking each answer with one read: the notice's
// key, the new database's name, the split field, the lower and the upper value. Then it reads the
// range's records with one read, writes those of them within the bounds and not deleted, and the
// two end markers, with one write, writes the header (the source's bytes and the end-of-file
// padding, as TORVALK writes it), and makes the three syncs a crash-safe new database needs: the
// data file, the header, the folder. The files it writes are TORVALK's, byte for byte. It is told
// where the range lies in the data file (it does not walk the index) and lists no drive.
//
// Usage: split_reference SOURCE FIRST COUNT FOLDER
//   SOURCE  the source database without the extension of its files (B/BIG: B/BIG.HDR, B/BIG.DTA)
//   FIRST   the data file's first record of the range (from 1), COUNT its records
//   FOLDER  the drive folder the new database is written into, under the name typed
// Exits 0 after a key at its last screen, 1 with a message when something fails.
#define _GNU_SOURCE
#include <curses.h>
#include <errno.h>
#include <fcntl.h>
#include <libgen.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

enum { kMaxFields = 42, kUnit = 128, kEndOfFile = 26 };

static struct termios saved_modes;
static int terminal_taken;

// What goes to the terminal in one write: one screen's text and sequences.
static char out[16384];
static size_t out_size;

static int put_byte(int c) {
  if (out_size < sizeof out) out[out_size++] = (char)c;
  return c;
}

static void put_text(const char* text) {
  while (*text != '\0') put_byte(*text++);
}

// A terminfo string, with its padding honoured as terminfo says.
static void put_capability(const char* name) {
  const char* value = tigetstr(name);
  if (value != NULL && value != (char*)-1) tputs(value, 1, put_byte);
}

static void put_cursor_at(int row, int column) {
  const char* address = tigetstr("cup");
  if (address != NULL && address != (char*)-1) tputs(tiparm(address, row, column), 1, put_byte);
}

static void send(void) {
  const char* bytes = out;
  size_t left = out_size;
  while (left > 0) {
    ssize_t written = write(STDOUT_FILENO, bytes, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    bytes += written;
    left -= (size_t)written;
  }
  out_size = 0;
}

// Raw mode; the keypad's transmit mode goes out with what is sent next.
static void take_terminal(void) {
  struct termios raw = saved_modes;
  cfmakeraw(&raw);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
  put_capability("smkx");
  terminal_taken = 1;
}

static void give_terminal_back(void) {
  if (!terminal_taken) return;
  put_capability("rmkx");
  send();
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_modes);
  terminal_taken = 0;
}

static volatile sig_atomic_t resized;

// On a signal that ends the program: the terminal back as it was, then the signal's own end.
static void end_on_signal(int signal_number) {
  give_terminal_back();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

// Suspended: the terminal back, stopped; resumed: taken again (the screen is drawn anew by the
// read it interrupted).
static void suspend(int signal_number) {
  (void)signal_number;
  give_terminal_back();
  raise(SIGSTOP);
  take_terminal();
  send();
  resized = 1;
}

static void note_resize(int signal_number) {
  (void)signal_number;
  resized = 1;
}

static void handle(int signal_number, void (*handler)(int)) {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);
  sigaction(signal_number, &action, NULL);
}

static int fail(const char* what) {
  give_terminal_back();
  perror(what);
  return 1;
}

// The screen drawn last, kept to draw it again after a resize or a resume.
static char screen[16384];
static size_t screen_size;

static void show_screen(void) {
  memcpy(out, screen, screen_size);
  out_size = screen_size;
  send();
}

// Sends what is gathered and keeps it as the screen, after a clear when `fresh`.
static void send_screen(int fresh) {
  if (fresh) screen_size = 0;
  if (screen_size + out_size <= sizeof screen) {
    memcpy(screen + screen_size, out, out_size);
    screen_size += out_size;
  }
  send();
}

// One answer: the bytes up to the carriage return (one read when the terminal has them all);
// the answer is echoed with what comes next on the screen.
static int read_answer(char* answer, size_t size) {
  size_t length = 0;
  for (;;) {
    ssize_t got = read(STDIN_FILENO, answer + length, size - 1 - length);
    if (got < 0 && errno == EINTR) {
      if (resized) {
        resized = 0;
        show_screen();
      }
      continue;
    }
    if (got <= 0) return -1;
    length += (size_t)got;
    answer[length] = '\0';
    char* end = strchr(answer, '\r');
    if (end != NULL) {
      *end = '\0';
      return 0;
    }
    if (length == size - 1) return -1;
  }
}

static int read_whole(const char* path, char* bytes, size_t size, size_t* length) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  ssize_t got = read(fd, bytes, size);
  close(fd);
  if (got < 0) return -1;
  *length = (size_t)got;
  return 0;
}

static int write_whole(int fd, const char* bytes, size_t size) {
  return write(fd, bytes, size) == (ssize_t)size ? 0 : -1;
}

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: split_reference SOURCE FIRST COUNT FOLDER\n");
    return 2;
  }
  const char* source = argv[1];
  const long first = strtol(argv[2], NULL, 10);
  const long count = strtol(argv[3], NULL, 10);
  const char* folder = argv[4];

  int terminfo_error;
  if (setupterm(NULL, STDOUT_FILENO, &terminfo_error) != OK) {
    fprintf(stderr, "split_reference: no terminal description\n");
    return 1;
  }
  struct winsize size;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row < 25 || size.ws_col < 80) {
    fprintf(stderr, "split_reference: the terminal is not 80 x 25\n");
    return 1;
  }
  if (tcgetattr(STDIN_FILENO, &saved_modes) != 0) return fail("split_reference: the terminal");
  const int ending[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
  for (size_t i = 0; i < sizeof ending / sizeof ending[0]; ++i) handle(ending[i], end_on_signal);
  handle(SIGTSTP, suspend);
  handle(SIGWINCH, note_resize);
  take_terminal();

  // The notice.
  put_capability("clear");
  put_text(
      "IN ORDER TO SPLIT A FILE, IT MUST BE SORTED BY THE FIELD YOU WANT TO SPLIT BY.\r\n\r\n"
      "IF THE FILE IS NOT SORTED, TYPE <N> AND ENTER KALIDOR IN ORDER TO SORT THE FILE.\r\n\r\n"
      "\r\n\r\n\r\nIF THE FILE IS ALREADY SORTED, \r\n"
      "   PLACE THE SORTED FILE IN DRIVE 'B' AND A BLANK FORMATTED DISK IN DRIVE 'A',\r\n\r\n"
      "                       and TYPE ANY KEY TO CONTINUE\r\n");
  send_screen(1);
  char key[64];
  ssize_t got;
  do {
    got = read(STDIN_FILENO, key, sizeof key);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return fail("split_reference: the key");
  if (key[0] == 'N' || key[0] == 'n') {
    give_terminal_back();
    return 0;
  }

  // The new database's name.
  put_text("\r\nWHAT WOULD YOU LIKE TO NAME THE RESULTING FILE? ");
  send_screen(0);
  char name[64];
  if (read_answer(name, sizeof name) != 0) return fail("split_reference: the name");

  // The source's header: the field names and widths, the record length.
  char path[4096];
  char header[65536];
  size_t header_length;
  snprintf(path, sizeof path, "%s.HDR", source);
  if (read_whole(path, header, sizeof header - kUnit, &header_length) != 0) return fail(path);
  char* end_of_file = memchr(header, kEndOfFile, header_length);
  if (end_of_file != NULL) header_length = (size_t)(end_of_file - header);
  char names[kMaxFields][64];
  int widths[kMaxFields];
  int fields = 0;
  int record_length = 1;  // the carriage return
  {
    char text[65536];
    memcpy(text, header, header_length);
    text[header_length] = '\0';
    char* state;
    for (char* line = strtok_r(text, "\r\n", &state); line != NULL && fields < kMaxFields;
         line = strtok_r(NULL, "\r\n", &state)) {
      snprintf(names[fields], sizeof names[fields], "%s", line);
      line = strtok_r(NULL, "\r\n", &state);
      if (line == NULL) break;
      widths[fields] = atoi(line);
      record_length += widths[fields++];
    }
  }
  snprintf(path, sizeof path, "%s.DTA", source);
  int data = open(path, O_RDONLY | O_CLOEXEC);
  if (data < 0) return fail(path);
  snprintf(path, sizeof path, "%s/%s.DTA", folder, name);
  int new_data = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (new_data < 0) return fail(path);

  // The field list in two columns, and the field asked for by its name.
  put_text(name);
  put_text("\r\n\r\n\r\n");
  const int half = (fields + 1) / 2;
  for (int i = 0; i < half; ++i) {
    char line[256];
    snprintf(line, sizeof line, " %-13d%-28.63s%-13d%.63s\r\n", i + 1, names[i], i + 1 + half,
             i + half < fields ? names[i + half] : "");
    put_text(line);
  }
  put_text("\r\nWHICH FIELD WOULD YOU LIKE TO USE TO SPLIT THE FILE? (Enter the NAME)  ");
  send_screen(0);
  int field = -1;
  char answer[256];
  while (field < 0) {
    if (read_answer(answer, sizeof answer) != 0) return fail("split_reference: the field");
    for (int i = 0; i < fields; ++i) {
      if (strcmp(names[i], answer) == 0) field = i;
    }
  }
  int offset = 0;
  for (int i = 0; i < field; ++i) offset += widths[i];
  const int width = widths[field];

  // The bounds, filled with blanks to the field's width.
  char lower[256];
  char upper[256];
  put_text(answer);
  put_text("\r\n\r\nWHAT IS THE LOWER VALUE TO SPLIT WITH: ");
  send_screen(0);
  if (read_answer(lower, sizeof lower) != 0) return fail("split_reference: the lower value");
  put_text(lower);
  put_text("\r\n\r\nWHAT IS THE UPPER VALUE TO SPLIT WITH: ");
  send_screen(0);
  if (read_answer(upper, sizeof upper) != 0) return fail("split_reference: the upper value");
  for (size_t i = strlen(lower); i < (size_t)width && i < sizeof lower - 1; ++i) lower[i] = ' ';
  for (size_t i = strlen(upper); i < (size_t)width && i < sizeof upper - 1; ++i) upper[i] = ' ';
  put_capability("clear");
  put_cursor_at(11, 34);
  put_text(" B:");
  put_text(basename(strdup(source)));
  send_screen(1);

  // The range in one read; the records kept and the two end markers in one write.
  const size_t bytes = (size_t)count * (size_t)record_length;
  char* records = malloc(bytes + 2 * (size_t)record_length);
  if (records == NULL) return fail("split_reference");
  if (pread(data, records, bytes, (off_t)(first - 1) * record_length) != (ssize_t)bytes) {
    return fail("split_reference: the range");
  }
  close(data);
  size_t kept = 0;
  for (long k = 0; k < count; ++k) {
    const char* record = records + (size_t)k * (size_t)record_length;
    int deleted = 1;
    for (int i = 0; i < widths[0]; ++i) deleted = deleted && record[i] == '/';
    const char* value = record + offset;
    if (deleted || memcmp(value, lower, (size_t)width) < 0 ||
        memcmp(value, upper, (size_t)width) > 0) {
      continue;
    }
    memmove(records + kept, record, (size_t)record_length);
    kept += (size_t)record_length;
  }
  for (int marker = 0; marker < 2; ++marker) {
    char* at = records + kept;
    at[0] = '\\';
    memset(at + 1, ' ', (size_t)record_length - 2);
    at[record_length - 1] = '\r';
    kept += (size_t)record_length;
  }
  if (write_whole(new_data, records, kept) != 0 || fsync(new_data) != 0 || close(new_data) != 0) {
    return fail("split_reference: the new data file");
  }

  // The header: the source's bytes, then byte 26 to the end of the last unit of 128 (a whole
  // unit more when the bytes fill the last one).
  const size_t padding = kUnit - header_length % kUnit;
  memset(header + header_length, kEndOfFile, padding);
  snprintf(path, sizeof path, "%s/%s.HDR", folder, name);
  int new_header = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (new_header < 0 || write_whole(new_header, header, header_length + padding) != 0 ||
      fsync(new_header) != 0 || close(new_header) != 0) {
    return fail(path);
  }
  int folder_fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd < 0 || fsync(folder_fd) != 0) return fail(folder);
  close(folder_fd);

  put_cursor_at(13, 0);
  put_text("FINISHED  B:");
  put_text(basename(strdup(source)));
  put_text(
      " MOVE THE DISK IN DRIVE A TO DRIVE B.\r\n\r\n"
      "PUT THE KALIDOR DISK BACK INTO DRIVE A.\r\n\r\n"
      "PRESS ANY KEY WHEN READY");
  send_screen(0);
  do {
    got = read(STDIN_FILENO, key, sizeof key);
  } while (got < 0 && errno == EINTR);
  give_terminal_back();
  return 0;
}
