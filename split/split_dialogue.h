// SPDX-License-Identifier: MIT
#pragma once
// The split dialogue: which records of the source a split copies.

#include "split/torvalk.h"

namespace split {

// The field list, the field name and the two bounds.
void split_dialogue(Torvalk& t);

}  // namespace split
