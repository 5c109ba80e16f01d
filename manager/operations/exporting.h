// SPDX-License-Identifier: MIT
#pragma once
// A database's records written out as CSV.

#include <string>

#include "files/file_system.h"
#include "manager/operations/database_name.h"
#include "program/error_trap.h"

namespace manager {

// The records in index order as CSV (UTF-8). Refused for a database that is not consistent.
std::string export_database(program::Runtime& rt, const DatabaseName& name,
                            files::LockWait wait = files::LockWait::kTry);

}  // namespace manager
