// SPDX-License-Identifier: MIT
#pragma once
// The field editor on VESPRANO's record form (program/field_editor.h): field k's value area, the
// form's message area and insert indicator on row 1, the quit question on the prompt line.

#include "entry/vesprano.h"
#include "program/field_editor.h"

namespace entry {

using program::ExitReason;
using program::FieldEdit;

// Edits field k (1 to N). The cursor must stand on the first column of field k's value area.
// Keeps v.editor.message_showing and sets v.editor.quit_confirmed.
FieldEdit edit_field(Vesprano& v, int k);

}  // namespace entry
