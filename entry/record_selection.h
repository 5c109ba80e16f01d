// SPDX-License-Identifier: MIT
#pragma once
// The record selection on row 24 of the form: which record display and modify mode show next.

#include <string>

#include "entry/vesprano.h"

namespace entry {

// The record selection "#n,+,*,-,\  " on row 24: moves the current position by the key typed
// ("#" asks "WHAT RECORD NUMBER? "). True once the current position names a record (1 to end
// position - 1); false when the user pressed Enter. Any other position gets the not-found answer
// and the prompt again.
bool select_record(Vesprano& v);

// "RECORD NOT FOUND (press enter)" on row 24, after moving the current position to the nearest
// record (1 when there is none); waits for Enter, then blanks the message.
void answer_not_found(Vesprano& v);

// The number typed at "WHAT RECORD NUMBER? " as a position: rounded to a whole number; a number
// beyond every position (even one too large to convert) far above the last record or, when
// negative, far below the first.
float typed_position(const std::string& line);

}  // namespace entry
