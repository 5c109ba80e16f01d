// SPDX-License-Identifier: MIT
#pragma once
// TORVALK's start-up: the notice of its mode, the source and the name of the new database.

#include "split/torvalk.h"

namespace split {

// Start-up: notice, listing, the source and result names, then the copy loop.
[[noreturn]] void start_up(Torvalk& t);
// Hands back to VESPRANO with the shared variables as they stand; `step` numbers the start.
[[noreturn]] void hand_back(Torvalk& t, int step);
// Mode 2 purges; every other mode splits.
bool purging(const Torvalk& t);

}  // namespace split
