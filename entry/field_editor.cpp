// SPDX-License-Identifier: MIT
#include "entry/field_editor.h"

#include "entry/fields.h"
#include "entry/form.h"
#include "entry/steps.h"

namespace entry {

FieldEdit edit_field(Vesprano& v, int k) {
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
  // The editor's state is VESPRANO's, also when the run stops inside the editor.
  struct Kept {
    Vesprano& v;
    program::EditorState state{v.message_showing, v.quit_confirmed};
    ~Kept() {
      v.message_showing = state.message_showing;
      v.quit_confirmed = state.quit_confirmed;
    }
  } kept{v};
  return program::edit_field(v.rt, kept.state,
                             {.width = field_width(v, k), .numeric = numeric_field(v, k)}, kPlaces,
                             kSteps);
}

}  // namespace entry
