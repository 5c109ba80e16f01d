// SPDX-License-Identifier: MIT
#include "console/tty_input.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "console/screen.h"

namespace console {

// Sleeps on the terminal, takes at most 256 bytes per wake-up and measures the window. Nothing is
// kept between calls, so the caller loops: wait, read on kInput, wait again.
Wait wait_for_input(int fd, int timeout_ms, const sigset_t& mask, int other) {
  pollfd inputs[2] = {{fd, POLLIN, 0}, {other, POLLIN, 0}};
  const timespec limit{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000000L};
  // ppoll() swaps in the mask and sleeps as one step, so a signal blocked until now cannot slip in
  // between unnoticed.
  const int ready = ppoll(inputs, other < 0 ? 1 : 2, timeout_ms < 0 ? nullptr : &limit, &mask);
  // Any revents counts, POLLHUP and POLLERR too, so a hang-up leads to read_input(), which can
  // tell kGone.
  if (ready > 0) return inputs[0].revents != 0 ? Wait::kInput : Wait::kOther;
  return ready == 0 ? Wait::kTimedOut : Wait::kSignal;
}

Input read_input(int fd, std::string& bytes) {
  char buffer[256];
  const ssize_t got = ::read(fd, buffer, sizeof buffer);
  if (got > 0) {
    bytes.append(buffer, static_cast<size_t>(got));
    return Input::kBytes;
  }
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return Input::kNothing;
  return Input::kGone;
}

void terminal_size(int fd, int described_rows, int described_columns, int& rows, int& columns) {
  winsize size{};
  const bool known = ioctl(fd, TIOCGWINSZ, &size) == 0;
  // Each dimension falls back alone: a kernel answer of 0 x 100 with 24 described rows gives 24 x
  // 100.
  rows = known && size.ws_row > 0 ? size.ws_row : described_rows > 0 ? described_rows : kRows;
  columns = known && size.ws_col > 0 ? size.ws_col
            : described_columns > 0  ? described_columns
                                     : kColumns;
}

}  // namespace console
