// SPDX-License-Identifier: MIT
#pragma once
// Modifying and displaying records: reading a record through its index entry, and the display and
// modify modes.

#include <string>
#include <vector>

#include "entry/vesprano.h"

namespace entry {

// Reads the record at the current position into `values`: the data record number from the last
// four characters of its index entry, then the data record split by the field widths. False, with
// nothing read into `values`, when the entry names no data record of the database (a number from 1
// to end position - 1).
bool read_current_record(Vesprano& v, std::vector<std::string>& values);

// Display mode, from F4 at the menu: selection, the record read into the previous record and shown
// on a freshly drawn form, until Enter at the selection.
void run_display_mode(Vesprano& v);

// Modify mode, from F2 at the menu: selection, the record read into the entry values, shown and
// edited; a confirmed record is saved in place and durable before the selection comes back.
void run_modify_mode(Vesprano& v);

}  // namespace entry
