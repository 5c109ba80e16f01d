// SPDX-License-Identifier: MIT
#pragma once
// Putting a database's index in the order of some of its fields; the data file is not touched.

#include <string>
#include <vector>

#include "files/file_system.h"
#include "manager/operations/database_name.h"
#include "manager/operations/index_building.h"
#include "program/error_trap.h"

namespace manager {

// Puts the index in text order of the fields `field_names` (PC characters; names in any letter
// case or positions, as chosen_field takes them), the first the main key, stable; the data file
// is not touched. Refused for an unknown or ambiguous field or a database that is not consistent.
void sort_database(program::Runtime& rt, const DatabaseName& name,
                   const std::vector<std::string>& field_names, const Progress& progress = {},
                   files::LockWait wait = files::LockWait::kTry);

}  // namespace manager
