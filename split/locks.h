// SPDX-License-Identifier: MIT
#pragma once
// The locks TORVALK holds on the source and on the new database.

#include "split/torvalk.h"

namespace split {

// The source database is held with writers kept out (its data file opened once, to be read) from
// its existence test on, the new database on drive A alone from before its data file is written;
// both until the program ends or hands back, each through a file of its own that the copy reads
// and writes through.
constexpr int kSourceLockFile = 4;
constexpr int kTargetLockFile = 5;
// Opens and locks the new data file "A:" + result name + ".DTA" as the target lock file, in step
// `step`: it must exist, unless `make` (it is made empty then). False when another program holds
// it (the file is then left alone).
bool lock_target(Torvalk& t, int step, bool make = false);
// Closes every file but the two lock files.
void close_all_but_locks(Torvalk& t);

}  // namespace split
