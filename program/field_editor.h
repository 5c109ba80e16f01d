// SPDX-License-Identifier: MIT
#pragma once
// The field editor: one key at a time, the value of one field is typed and corrected in its value
// area on the screen, and read back from the screen when a key leaves the field. VESPRANO edits
// its record form with it, KALIDOR's browse a field of its table.

#include <string>

#include "program/error_trap.h"

namespace program {

// Why editing a field ended; the numbers are the program's own codes for them.
enum class ExitReason {
  kNext = 0,        // Enter
  kNextDown = 1,    // Down arrow
  kPrevious = 2,    // Up arrow
  kCopyField = 3,   // F1
  kQuit = 4,        // F10, after the quit question (see FieldEditorState::quit_confirmed)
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

// The field being edited: its width and whether it is numeric (its name ends in "#").
struct EditedField {
  int width = 1;
  bool numeric = false;
};

// Where the editor writes besides the value area: its messages ("MUST BE NUMERIC", "TOO LONG",
// cleared with `message_width` blanks), the insert indicator "INSERT ON", and the quit question
// (and how Esc answers it). None of them may reach the last column of a row.
struct EditorPlaces {
  int message_row = 1;
  int message_column = 5;
  int message_width = 18;
  int insert_row = 1;
  int insert_column = 60;
  int prompt_row = 24;
  int prompt_column = 10;
  // Esc at the quit question gives the edit up as Y does (where Esc goes back from every
  // question without a change); else it is a key the question does not take.
  bool esc_quits = false;
};

// The numbered steps the editor runs its screen work in (each program has its own numbers).
struct EditorSteps {
  int cursor = 0;          // the cursor put back in the value area
  int read_cell = 0;       // a cell of the value area read
  int write_cell = 0;      // a cell of the value area written
  int message = 0;         // a message or the insert indicator written
  int read_indicator = 0;  // the insert indicator read
  int quit_question = 0;   // the quit question placed
};

// What lives from one edited field to the next.
struct EditorState {
  bool message_showing = false;  // a message stands in the message area
  bool quit_confirmed = false;   // the last quit question was answered Y
};

// Edits `field`, whose value area starts where the cursor stands. Starts in overwrite mode (an
// "INSERT ON" left by the field before is cleared); waits for keys without using the CPU. Numeric
// fields take only "1234567890-.+ "; control characters other than Backspace, Enter and Esc are
// refused with a beep. F10 asks "Are you sure you want to quit? (Y/N) " and sets
// state.quit_confirmed. A message stays until the next key the editor reads.
FieldEdit edit_field(Runtime& rt, EditorState& state, const EditedField& field,
                     const EditorPlaces& places, const EditorSteps& steps);

}  // namespace program
