// SPDX-License-Identifier: MIT
#pragma once
// TORVALK's error handler: every failure reported, then the program ends.

#include "split/torvalk.h"

namespace split {

// Armed for all failures; reports, beeps and ends the program.
void arm_error_handler(Torvalk& t);

}  // namespace split
