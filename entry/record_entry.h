// SPDX-License-Identifier: MIT
#pragma once
// The record entry loop shared by add and modify mode, and filling in a new record.

#include "entry/vesprano.h"

namespace entry {

// How a record on the form ended.
enum class EntryResult {
  kAccepted,  // the entry values hold a record the user confirmed
  kQuit,      // the user confirmed the quit question; nothing is to be written
};

// The record entry loop on a form already drawn: the field editor on field 1, 2, ... with the
// exit reasons moving between fields, F1/F2 copying from the previous record, blank fill past the
// last field and "Are all fields correct? (Y/N) ". A field 1 that begins with "\" is never
// accepted: "CAN'T BEGIN WITH \" and field 1 again.
EntryResult record_entry_loop(Vesprano& v);

// Empties the entry values, draws the form and runs the record entry loop.
EntryResult fill_in_new_record(Vesprano& v);

}  // namespace entry
