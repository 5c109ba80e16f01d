// SPDX-License-Identifier: MIT
#pragma once
// Purging and splitting a database without the screen: the new database TORVALK would make for
// the same answers, byte for byte, through the same copy (program/record_copy.h), put in place
// whole or not at all.

#include <string>

#include "manager/operations/database_name.h"
#include "program/error_trap.h"

namespace manager {

// What is copied, and where to.
struct CopyRequest {
  DatabaseName source;
  DatabaseName result;
  bool purge = true;  // false: a split
  // A split only, in the PC character set: the field, by its name in any letter case or by its
  // position (1..N), and the two bounds, both included.
  std::string field;
  std::string lower;
  std::string upper;
  bool replace = false;  // a database under the result's name may be replaced
};

struct CopyResult {
  int records = 0;        // records in the new database
  bool replaced = false;  // a database of the result's name was replaced
};

// Copies the records of `request.source` that are not deleted (a purge), or those of a split's
// range, into a new database `request.result` of a header and a data file (no index): the
// source's header byte for byte, as a text file of the file services ends it, and the records
// unchanged in index order followed by two end markers, as TORVALK writes them. Refused, with
// nothing written: a source without header, data file or index; a result that is the source or
// has a file that is a link; a result another program holds (in_use); a result of which a file
// exists, unless `request.replace`; an unknown or ambiguous split field, naming the fields. The
// source is locked shared and the result alone for the whole copy. The new files are put in
// place by the replace of program/database_replace.h, which has one commit point (an index of
// the result's name goes with it): a failure, a kill or a power loss leaves no new database, or
// the old one under its name, whole.
CopyResult copy_database(program::Runtime& rt, const CopyRequest& request,
                         files::LockWait wait = files::LockWait::kTry);

}  // namespace manager
