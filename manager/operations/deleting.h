// SPDX-License-Identifier: MIT
#pragma once
// Marking records deleted: field 1 all "/", the mark TORVALK's purge leaves out.

#include <string>
#include <vector>

#include "manager/operations/database_name.h"
#include "program/error_trap.h"

namespace manager {

// The positions of a command line ("3", "7-9") in their order, each range spread out. False with
// *problem set (the word quoted) for a word that is none.
bool parse_positions(const std::vector<std::string>& words, std::vector<int>* positions,
                     std::string* problem);

struct MarkedRecord {
  int position = 0;       // as VESPRANO shows it
  std::string old_value;  // field 1 before the mark, trailing blanks cut (PC characters)
  bool already = false;   // it was marked deleted before
};

// Marks the records at `positions` (index positions from 1, in any order, repeats allowed) of a
// consistent database deleted: field 1 of each data record all "/", made durable, then the index
// key of field 1 in its entry. Refused, with nothing written, for a position outside the
// database, or, with `expected`, when a position no longer names the data record given for it
// there (the database changed since it was shown). Returns the records in the order of their
// positions.
std::vector<MarkedRecord> mark_deleted(program::Runtime& rt, const DatabaseName& name,
                                       const std::vector<int>& positions,
                                       files::LockWait wait = files::LockWait::kTry,
                                       const std::vector<int>* expected = nullptr);

}  // namespace manager
