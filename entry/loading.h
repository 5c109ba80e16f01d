// SPDX-License-Identifier: MIT
#pragma once
// Header loading and file opening: the database locked, its header loaded, its files opened,
// its end found; the end markers written.

#include <string>

#include "entry/vesprano.h"
#include "files/drives.h"

namespace entry {

// In the order start-up runs them. The database
// is locked first, for this program alone, until the program ends or hands over: while another
// program holds it, "Database in use by another program" is shown and a key tries again (Esc gives
// up through the exit path). Without its data file there is nothing to lock yet; the opening
// then locks the data file it makes. Under the lock, a replace of the database that a stopped
// program left is finished or undone (program::finish_replace) and, when one was, the files now
// named are locked and a screen says what was done until a key is pressed.
void lock_database(Vesprano& v);
// False when the index or data file is a link (symbolic, wherever it leads) or a file with a
// second name (a hard link): VESPRANO writes both where they stand, so its writes would land in
// another file. For a database chosen from the list (operation mode 0) the reason has then been
// shown and a key pressed, for the selection to run again; one handed over ends the program with
// the reason, on the screen until a key and on standard error. Runs before the database is
// locked: the lock is held through the data file opened to be written.
bool own_files_only(Vesprano& v);
// False when the header was chosen from the list (operation mode 0) and the form cannot hold it:
// the reason has been shown, a key pressed and the database let go, for the selection to run
// again. A header handed over that the form cannot hold ends the program.
bool load_header(Vesprano& v);
void compute_lengths_and_open(Vesprano& v);
void find_end_marker(Vesprano& v);
void load_previous_record(Vesprano& v);
// Writes both end markers at the current position and makes it the end position.
void write_end_markers(Vesprano& v);
// Writes record `position` of the database's file `number` from its record buffer, with what the
// file has gathered before it. Once start-up has loaded the database its files gather writes (two
// records at most, so that a save writes two that follow each other in one piece), and every step
// that writes to them ends with this or files::write_gathered: a step run again then writes all
// of its records again. Fails as write_record and write_gathered fail.
void write_record_now(Vesprano& v, int number, float position);
// Opens the index or data file again under its number where a full disk closed it (the file
// services close a file whose write found no room); a file still open stays as it is. Fails as
// the opening fails.
void reopen_closed_files(Vesprano& v);
// Reopens what a full disk closed and writes both end markers at `position`, outside the error
// trap (for the recovery itself). False when that fails too; the files are then as they were.
bool try_end_markers_at(Vesprano& v, float position);
// The index and data files of the open database, for the file services (kBadFileNumber for a
// name that is none).
files::FileName index_file(const Vesprano& v);
files::FileName data_file(const Vesprano& v);

}  // namespace entry
