// SPDX-License-Identifier: MIT
#pragma once
// Choosing the database on drive B to work on.

#include "entry/vesprano.h"

namespace entry {

// Lists drive B's databases, reads the chosen name into the
// database name ("B:" in front) and returns once its header file opens.
void select_database(Vesprano& v);

}  // namespace entry
