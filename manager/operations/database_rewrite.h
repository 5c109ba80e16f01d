// SPDX-License-Identifier: MIT
#pragma once
// A database rewritten whole under its own name: its three files replaced at one commit point
// (program/database_replace.h), each keeping the permissions of the file it replaces.

#include <string>

#include "manager/operations/database_files.h"
#include "manager/operations/database_name.h"
#include "manager/operations/steps.h"
#include "program/database_replace.h"
#include "program/error_trap.h"

namespace manager {

// The numbered steps of KALIDOR's replaces.
inline constexpr program::ReplaceSteps kReplaceSteps = {.begin = step::kReplaceBegin,
                                                        .write = step::kReplaceWrite,
                                                        .commit = step::kReplaceCommit,
                                                        .rename = step::kReplaceRename,
                                                        .end = step::kReplaceEnd};

// The new content of a database's three files.
struct DatabaseContent {
  std::string header;
  std::string data;
  std::string index;
};

// Replaces the files of `name` by `content` through the replace with one commit point: a failure,
// a kill or a power loss at any moment leaves the old database or the new one, whole. Each new
// file takes the permission bits of the file it replaces (those of the data file for an index
// there was none of). `lock` holds the database for writing (its writer part); the replace is
// made in its writing moment, which readers wait out.
void rewrite_database(DatabaseLock& lock, DatabaseContent content);

}  // namespace manager
