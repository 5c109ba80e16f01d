// SPDX-License-Identifier: MIT
#pragma once
// The record copy loop: the selected records copied into the new database on drive A.

#include "split/torvalk.h"

namespace split {

// Copies the selected records (program/record_copy.h) with TORVALK's screens and steps, and hands
// back to VESPRANO. It returns, with nothing written and only the lock files open, when another
// program turns out to hold a new data file that was not there when its name was asked: the name
// is asked again.
void record_copy_loop(Torvalk& t);

}  // namespace split
