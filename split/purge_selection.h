// SPDX-License-Identifier: MIT
#pragma once
// The purge selection: every record that is not deleted.

#include "split/torvalk.h"

namespace split {

// Split field 1, an empty lower bound, no upper bound.
void purge_selection(Torvalk& t);
// True when every character of field 1's value is "/".
bool deleted_record(const Torvalk& t);

}  // namespace split
