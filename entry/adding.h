#pragma once
// Adding records: the record entry loop shared with modify mode, filling in a new record, saving
// a record, and add mode's driver.

#include "entry/vesprano.h"

namespace entry {

// How a record on the form ended.
enum class EntryResult {
  kAccepted,  // the entry values hold a record the user confirmed
  kQuit,      // the user confirmed the quit question; nothing is to be written
};

// Where a saved record goes.
enum class SaveKind {
  kNew,      // add mode: at the end position, where the end markers stood
  kInPlace,  // modify mode: over the record that was read
};

// The record entry loop on a form already drawn: the field editor on field 1, 2, ... with the
// exit reasons moving between fields, F1/F2 copying from the previous record, blank fill past the
// last field and "Are all fields correct? (Y/N) ". A field 1 that begins with "\" is never
// accepted: "CAN'T BEGIN WITH \" and field 1 again.
EntryResult record_entry_loop(Vesprano& v);

// Empties the entry values, draws the form and runs the record entry loop.
EntryResult fill_in_new_record(Vesprano& v);

// Saves the entry values as the record at the current position (index) and the data record
// number (data), makes them the previous record, empties them and adds 1 to the current position.
// A new record is written so that the database loads after every single write: the data record,
// then both end markers one past it, then the index entry that replaces the old end marker and so
// commits the record. A record saved in place is written index entry first, then its data
// record. Both files are durable before this returns; the positions move on only then. A full
// disk gives the save up whole (the recovery closes a new record off, a record saved in place is
// put back as it was) and says so.
void save_record(Vesprano& v, SaveKind kind);

// Add mode, from F1 at the menu: empty forms and saved records until the user quits, then the end
// markers at the current position. A database of 9999 records takes no more: "DATABASE IS FULL
// (press enter)" on row 24, and back to the menu.
void run_add_mode(Vesprano& v);

}  // namespace entry
