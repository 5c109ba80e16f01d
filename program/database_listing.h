// SPDX-License-Identifier: MIT
#pragma once
// The listing of the databases on drive B, as every program shows it: the header files listed,
// their ".HDR" endings erased from the screen itself, so that only the base names stand.

#include "program/error_trap.h"

namespace program {

// The numbered steps of a listing, from the program's own step table.
struct ListingSteps {
  int list = 0;       // listing the header files
  int read_back = 0;  // reading one row back from the screen
  int erase = 0;      // erasing the endings of that row
};

// Lists drive B's header files from the cursor on (files::list_files: kFileNotFound when there is
// none, kDiskNotReady when the drive's folder is missing), then erases every ".HDR" of the rows
// from `first_row` down to the first row that is blank once erased, or to the last row.
void list_databases(Runtime& rt, int first_row, const ListingSteps& steps);

}  // namespace program
