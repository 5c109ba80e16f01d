// SPDX-License-Identifier: MIT
#pragma once
// Moving a database from one drive to another, as a user of the two disks swaps them after a
// purge or a split: the result TORVALK left on drive A becomes the database on drive B.

#include "manager/operations/database_name.h"
#include "program/error_trap.h"

namespace manager {

struct MoveResult {
  int records = 0;           // records of the moved database
  bool index_built = false;  // it had no index (TORVALK writes none): one was built
  bool replaced = false;     // a database of the new name was replaced
};

// Moves the database `from` to `to`: its header and data file byte for byte, its index as it is
// or, when it has none, built from the data file. Refused, with nothing changed, when `from` is
// not a sound database, when `to` is `from`, or when a file of `to` exists and `replace` is not
// given. Both are locked alone for the whole move. The new files are put in place under `to` by
// the replace of program/database_replace.h, which has one commit point: a failure, a kill or a
// power loss at any moment leaves `to` the old database or the new one, whole, for whichever
// program opens it next. Each new file keeps the permissions of the file it replaces, else those
// of the file moved. Only then are the files of `from` taken away, its header first.
MoveResult move_database(program::Runtime& rt, const DatabaseName& from, const DatabaseName& to,
                         bool replace, files::LockWait wait = files::LockWait::kTry);

}  // namespace manager
