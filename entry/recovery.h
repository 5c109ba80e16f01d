// SPDX-License-Identifier: MIT
#pragma once
// Error recovery: what VESPRANO does when a step fails.

#include "entry/vesprano.h"

namespace entry {

// Arms VESPRANO's handler for every failure from here on.
void arm_error_recovery(Vesprano& v);

}  // namespace entry
