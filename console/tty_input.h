// SPDX-License-Identifier: MIT
#pragma once
// Reading the real terminal: sleeping until bytes come, taking what is there, and the window's
// size.

#include <signal.h>

#include <string>

namespace console {

// How a sleep in wait_for_input() ended.
enum class Wait { kInput, kOther, kSignal, kTimedOut };

// Sleeps, with `mask` as the signal mask, until `fd` has something to read or has gone away, a
// signal came, or `timeout_ms` passed (-1: no limit). A signal pending under `mask` ends the
// sleep at once. With `other` (not -1) the sleep also ends when that descriptor has something to
// read: kOther, unless `fd` has input too.
Wait wait_for_input(int fd, int timeout_ms, const sigset_t& mask, int other = -1);

// What read_input() found.
enum class Input { kBytes, kNothing, kGone };

// After wait_for_input() said kInput: appends the bytes that are there to `bytes` (kBytes);
// kGone when the terminal has gone away (end of input, hang-up), kNothing when no byte came.
Input read_input(int fd, std::string& bytes);

// The size of the terminal on `fd` as the kernel has it; where it does not know, the
// description's (`described_rows`, `described_columns`, 0 for none), else 25 x 80.
void terminal_size(int fd, int described_rows, int described_columns, int& rows, int& columns);

}  // namespace console
