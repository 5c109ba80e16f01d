#pragma once
// Modifying and displaying records: the record selection on row 24, reading a record through its
// index entry, and the display and modify modes.

#include <string>
#include <vector>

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

// Reads the record at the current position into `values`: the data record number from the last
// four characters of its index entry, then the data record split by the field widths. False, with
// nothing read into `values`, when the entry names no data record of the database (a number from 1
// to end position - 1).
bool read_current_record(Vesprano& v, std::vector<std::string>& values);

// Display mode, from F4 at the menu: selection, the record read into the previous record and shown
// on a freshly drawn form, until Enter at the selection.
void run_display_mode(Vesprano& v);

// Modify mode, from F2 at the menu: selection, the record read into the entry values, shown and
// edited; a confirmed record is saved in place and durable before the selection comes back.
void run_modify_mode(Vesprano& v);

}  // namespace entry
