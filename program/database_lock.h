// SPDX-License-Identifier: MIT
#pragma once
// The one lock on a database that every program takes: a lock on its data file, which the system
// lets go when the program ends in whatever way.

#include "files/file_system.h"
#include "files/open_files.h"
#include "program/database_name.h"

namespace program {

// Locks the database `name` through its data file opened as file `number` (closed first, so that
// a step run again opens afresh). kShared through a reading open: kFileNotFound when there is no
// data file. kExclusive through a record open, which makes an empty data file when there is none
// (a handle that writes is what can hold a file alone). kInUse, the file closed again, when
// another program holds it in the way and `wait` is kTry; kWait waits until none does. Disk
// trouble as the opening and files::lock_file. Run it inside a numbered step.
files::LockOutcome lock_database(files::OpenFiles& files, int number, const DatabaseName& name,
                                 files::LockKind kind, files::LockWait wait);

}  // namespace program
