// SPDX-License-Identifier: MIT
#pragma once
// The record copy loop: the selected records copied into the new database on drive A.

#include <string_view>

#include "split/torvalk.h"

namespace split {

// Copies the selected records and hands back to VESPRANO. It
// returns, with nothing written and only the lock files open, when another program turns out to
// hold a new data file that was not there when its name was asked: the name is asked again.
void record_copy_loop(Torvalk& t);
// The value of field i (1..N) of the current record, its width's characters from where it starts
// (fewer at the record's end); empty for a field the header does not have. Valid until the next
// record is fetched.
std::string_view field_value(const Torvalk& t, int field);

}  // namespace split
