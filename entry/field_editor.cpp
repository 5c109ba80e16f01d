// SPDX-License-Identifier: MIT
#include "entry/field_editor.h"

#include "entry/fields.h"
#include "entry/form.h"
#include "entry/steps.h"

namespace entry {

// Adapts the shared field editor to the record form by passing it the form's screen positions, its
// step numbers and field k's width and kind, along with the editor state kept in v.
FieldEdit edit_field(Vesprano& v, int k) {
  // Clearing the message area blanks columns 5 to 22 (5 + 18 - 1), which stops short of the title
  // at column 25 on the same row.
  static constexpr program::EditorPlaces kPlaces{.message_row = form::kMessageRow,
                                                 .message_column = form::kMessageColumn,
                                                 .message_width = form::kMessageWidth,
                                                 .insert_row = form::kMessageRow,
                                                 .insert_column = form::kInsertColumn,
                                                 .prompt_row = form::kPromptRow,
                                                 .prompt_column = form::kPromptColumn};
  static constexpr program::EditorSteps kSteps{.cursor = step::kEditorCursor,
                                               .read_cell = step::kEditorReadCell,
                                               .write_cell = step::kEditorWriteCell,
                                               .message = step::kEditorRowOne,
                                               .read_indicator = step::kEditorReadIndicator,
                                               .quit_question = step::kEditorQuitQuestion};
  // The accessors index with k - 1 and check no range, so k must be 1 to N.
  return program::edit_field(v.rt, v.editor,
                             {.width = field_width(v, k), .numeric = numeric_field(v, k)}, kPlaces,
                             kSteps);
}

}  // namespace entry
