// SPDX-License-Identifier: MIT
#pragma once
// Add mode: empty forms filled in and saved until the user quits.

#include "entry/vesprano.h"

namespace entry {

// Add mode, from F1 at the menu: empty forms and saved records until the user quits, then the end
// markers at the current position. A database of 9999 records takes no more: "DATABASE IS FULL
// (press enter)" on row 24, and back to the menu.
void run_add_mode(Vesprano& v);

}  // namespace entry
