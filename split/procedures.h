#pragma once
// The steps of TORVALK, one group per module, all working on the shared Torvalk values.

#include <string>
#include <string_view>

#include "split/torvalk.h"

namespace split {

// Start-up (startup.cpp): notice, listing, the source and result names, then the copy loop.
[[noreturn]] void start_up(Torvalk& t);
// Hands back to VESPRANO with the shared variables as they stand; `step` numbers the start.
[[noreturn]] void hand_back(Torvalk& t, int step);
// Mode 2 purges; every other mode splits.
bool purging(const Torvalk& t);

// Split dialogue (split_dialogue.cpp): the field list, the field name and the two bounds.
void split_dialogue(Torvalk& t);
// Purge selection (purge_selection.cpp): split field 1, an empty lower bound, no upper bound.
void purge_selection(Torvalk& t);
// True when every character of field 1's value is "/".
bool deleted_record(const Torvalk& t);

// Locks (startup.cpp). The source database is held shared from its existence test on, the new
// database on drive A alone from before its data file is written; both until the program ends or
// hands back, each through a file of its own.
constexpr int kSourceLockFile = 4;
constexpr int kTargetLockFile = 5;
// Locks the new data file "A:" + result name + ".DTA", which must exist, in step `step`: false
// when another program holds it (the file is then left alone).
bool lock_target(Torvalk& t, int step);
// Closes every file but the two lock files.
void close_all_but_locks(Torvalk& t);

// Error handler (error_handler.cpp): armed for all failures; reports, beeps and ends the program.
void arm_error_handler(Torvalk& t);

// Record copy loop (copy_loop.cpp): copies the selected records and hands back to VESPRANO. It
// returns, with nothing written and only the lock files open, when another program turns out to
// hold a new data file that was not there when its name was asked: the name is asked again.
void record_copy_loop(Torvalk& t);
// The value of field i (1..N) of the current record, its width's characters from where it starts
// (fewer at the record's end); empty for a field the header does not have. Valid until the next
// record is fetched.
std::string_view field_value(const Torvalk& t, int field);

}  // namespace split
