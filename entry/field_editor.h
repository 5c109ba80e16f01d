// SPDX-License-Identifier: MIT
#pragma once
// The field editor: one key at a time, the value of one field is typed and corrected in its value
// area on the record form, and read back from the screen when a key leaves the field.

#include <string>

#include "entry/vesprano.h"

namespace entry {

// Why editing a field ended; the numbers are the program's own codes for them.
enum class ExitReason {
  kNext = 0,        // Enter
  kNextDown = 1,    // Down arrow
  kPrevious = 2,    // Up arrow
  kCopyField = 3,   // F1
  kQuit = 4,        // F10, after the quit question (see Vesprano::quit_confirmed)
  kCopyRecord = 5,  // F2
  kFinish = 6,      // Esc
  kFirst = 7,       // Home
  kLast = 8,        // End
};

// What editing a field hands back.
struct FieldEdit {
  ExitReason reason = ExitReason::kNext;
  std::string value;  // the field's width of characters read from its value area; empty for quit
};

// Edits field k (1 to N). The cursor must stand on the first column of field k's value area.
// Starts in overwrite mode (an "INSERT ON" left on row 1 is cleared); waits for keys without using
// the CPU. Numeric fields (name ending in "#") take only "1234567890-.+ "; control characters
// other than Backspace, Enter and Esc are refused with a beep. F10 asks "Are you sure you want to
// quit? (Y/N) " on row 24 and sets v.quit_confirmed.
FieldEdit edit_field(Vesprano& v, int k);

}  // namespace entry
