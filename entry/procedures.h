#pragma once
// The steps of VESPRANO, one group per module, all working on the shared Vesprano values.

#include <string>
#include <string_view>

#include "entry/vesprano.h"

namespace entry {

// Start-up and main menu (startup_menu.cpp).
void start_up(Vesprano& v);
[[noreturn]] void main_menu(Vesprano& v);
void draw_main_menu(Vesprano& v);
// Clears the screen, closes all files, then hands over to KALIDOR (exit target 1) or ends. A
// non-empty `failure` makes the end a failed one: non-zero exit status, the text on standard error.
[[noreturn]] void exit_path(Vesprano& v, std::string_view failure = {});

// Database selection (selection.cpp): lists drive B's databases, reads the chosen name into the
// database name ("B:" in front) and returns once its header file opens.
void select_database(Vesprano& v);

// Header loading and file opening (loading.cpp), in the order start-up runs them. The database
// is locked first, for this program alone, until the program ends or hands over: while another
// program holds it, "Database in use by another program" is shown and a key tries again (Esc gives
// up through the exit path). Without its data file there is nothing to lock yet; the opening
// then locks the data file it makes.
void lock_database(Vesprano& v);
// False when the header was chosen from the list (operation mode 0) and the form cannot hold it:
// the reason has been shown, a key pressed and the database let go, for the selection to run
// again. A header handed over that the form cannot hold ends the program.
bool load_header(Vesprano& v);
void compute_lengths_and_open(Vesprano& v);
void find_end_marker(Vesprano& v);
void load_previous_record(Vesprano& v);
// Writes both end markers at the current position and makes it the end position.
void write_end_markers(Vesprano& v);
// Reopens what a full disk closed and writes both end markers at `position`, outside the error
// trap (for the recovery itself). False when that fails too; the files are then as they were.
bool try_end_markers_at(Vesprano& v, float position);
// The index and data file names of the open database.
std::string index_file_name(const Vesprano& v);
std::string data_file_name(const Vesprano& v);

// Error recovery (recovery.cpp).
void arm_error_recovery(Vesprano& v);

}  // namespace entry
