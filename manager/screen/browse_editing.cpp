// SPDX-License-Identifier: MIT
// Changing the database from the browse: F2 edits the current field of the current record in its
// row, with the field editor VESPRANO's form uses, and saves it after "Are all fields correct?
// (Y/N) " as VESPRANO's modify mode saves; F8 marks the current record deleted after its
// question. Esc at a question goes back without a change. Both take the database for writing
// first, or say who holds it.

#include <memory>
#include <optional>
#include <string>

#include "console/console.h"
#include "manager/operations/steps.h"
#include "manager/screen/browse_view.h"
#include "program/field_editor.h"
#include "program/start_of_run.h"

namespace manager {

namespace {

using namespace browse_screen;

constexpr program::EditorPlaces kEditorPlaces{.message_row = kMessageRow,
                                              .message_column = 1,
                                              .message_width = 18,
                                              .insert_row = kMessageRow,
                                              .insert_column = 60,
                                              .prompt_row = kMessageRow,
                                              .prompt_column = 10,
                                              .esc_quits = true};
constexpr program::EditorSteps kEditorSteps{.cursor = step::kBrowseEditorCursor,
                                            .read_cell = step::kBrowseEditorReadCell,
                                            .write_cell = step::kBrowseEditorWriteCell,
                                            .message = step::kBrowseEditorMessage,
                                            .read_indicator = step::kBrowseEditorIndicator,
                                            .quit_question = step::kBrowseEditorQuit};

// The field edited until it is confirmed, given up (F10, then Y) or Esc at the question: the
// value confirmed, or nothing.
std::optional<std::string> edited_value(Kalidor& k, Browse& b, BrowseView& view) {
  program::EditorState state;
  const int width = b.fields.widths[static_cast<size_t>(view.column)];
  const int row = kFirstRecordRow + view.row - view.top;
  const int left = view.left;
  std::optional<std::string> typed;  // what an edit not confirmed left, edited again
  for (;;) {
    view.editing = true;
    view.left = view.column;  // the field whole, from the first column after the position
    draw_table(k, b, view);
    view.left = left;
    if (typed) {
      program::run_step(k.rt, step::kPlaceBrowseRow,
                        [&] { console::move_cursor(k.rt.console, row, kPrefix + 1); });
      console::put_glyphs(k.rt.console, *typed);
    }
    program::run_step(k.rt, step::kPlaceBrowseRow,
                      [&] { console::move_cursor(k.rt.console, row, kPrefix + 1); });
    const program::FieldEdit edit =
        program::edit_field(k.rt, state, {.width = width, .numeric = numeric_field(b, view.column)},
                            kEditorPlaces, kEditorSteps);
    view.editing = false;
    if (edit.reason == program::ExitReason::kQuit) {
      if (state.quit_confirmed) return std::nullopt;
      continue;
    }
    put_row(k, kMessageRow, "");
    program::run_step(k.rt, step::kPlaceBrowseRow,
                      [&] { console::move_cursor(k.rt.console, kMessageRow, 10); });
    for (;;) {
      console::print_text(k.rt.console, "Are all fields correct? (Y/N) ");
      const std::string answer = console::read_keys(k.rt.console, 1);
      put_row(k, kMessageRow, "");
      if (answer == "\x1b") return std::nullopt;
      const program::Answer given = program::answer_of(answer);
      if (given == program::Answer::kYes) return edit.value;
      if (given == program::Answer::kNo) {
        typed = edit.value;
        break;
      }
      console::beep(k.rt.console);
      program::run_step(k.rt, step::kPlaceBrowseRow,
                        [&] { console::move_cursor(k.rt.console, kMessageRow, 10); });
    }
  }
}

}  // namespace

void edit_current_field(Kalidor& k, Browse& b, BrowseView& view) {
  if (view.order.empty()) {
    console::beep(k.rt.console);
    return;
  }
  const int position = current_position(view);
  if (b.fields.widths[static_cast<size_t>(view.column)] > kRoom) {
    view.message = "THIS FIELD IS WIDER THAN THE SCREEN: CHANGE IT IN VESPRANO";
    console::beep(k.rt.console);
    return;
  }
  const std::string what =
      "CAN'T CHANGE RECORD " + std::to_string(position) + " OF " + b.name.text();
  std::unique_ptr<DatabaseLock> held;
  if (!attempt(k, what, [&] { held = hold_for_writing(k.rt, b); })) {
    console::clear_screen(k.rt.console);  // the refusal was shown; the table comes back whole
    return;
  }
  const std::optional<std::string> value = edited_value(k, b, view);
  if (!value) {
    view.message = "RECORD " + std::to_string(position) + " IS UNCHANGED";
    return;
  }
  if (attempt(k, what, [&] { save_field_at(k.rt, b, *held, position, view.column, *value); })) {
    view.message = "RECORD " + std::to_string(position) + " IS SAVED";
  } else {
    console::clear_screen(k.rt.console);
  }
}

void mark_current_record(Kalidor& k, Browse& b, BrowseView& view) {
  if (view.order.empty()) {
    console::beep(k.rt.console);
    return;
  }
  const int position = current_position(view);
  if (deleted_at(k.rt, b, position)) {
    view.message = "RECORD " + std::to_string(position) + " IS MARKED DELETED ALREADY";
    console::beep(k.rt.console);
    return;
  }
  if (!asked_yes(k, "MARK RECORD " + std::to_string(position) + " DELETED? (Y/N) ")) return;
  if (attempt(k, "CAN'T MARK RECORD " + std::to_string(position) + " OF " + b.name.text(),
              [&] { mark_deleted_at(k.rt, b, position); })) {
    view.message = "RECORD " + std::to_string(position) + " IS MARKED DELETED";
  } else {
    console::clear_screen(k.rt.console);  // the refusal was shown; the table comes back whole
  }
}

}  // namespace manager
