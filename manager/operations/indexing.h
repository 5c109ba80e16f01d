// SPDX-License-Identifier: MIT
#pragma once
// Building a database's index anew, in data-file order.

#include "files/file_system.h"
#include "manager/operations/database_name.h"
#include "manager/operations/index_building.h"
#include "program/error_trap.h"

namespace manager {

// Builds the index of the data records in data-file order (replacing any index there was);
// returns the number of records.
int index_database(program::Runtime& rt, const DatabaseName& name, const Progress& progress = {},
                   files::LockWait wait = files::LockWait::kTry);

}  // namespace manager
