// SPDX-License-Identifier: MIT
#pragma once
// The locks TORVALK holds on the source and on the new database.

#include <string>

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
// Finishes or undoes, in step `step`, a replace of the database `name` ("B:MAIL") that a stopped
// program left (program::finish_replace), under the lock already taken; with `tell`, prints what
// was done with an empty line after it (the new database's own is not told: the copy's screen
// follows at once). True when something was done: the caller then locks the files the name holds
// now.
bool finish_left_replace(Torvalk& t, const std::string& name, int step, bool tell);
// Closes every file but the two lock files.
void close_all_but_locks(Torvalk& t);

}  // namespace split
