// SPDX-License-Identifier: MIT
// The record form: drawing it and putting values on it.

#include "entry/form.h"

#include <string>

#include "console/console.h"
#include "entry/fields.h"
#include "entry/steps.h"
#include "program/error_trap.h"

namespace entry {

namespace {

constexpr int kFirstFieldRow = 3;
constexpr int kFieldsPerHalf = 21;

bool in_right_half(int k) {
  return k > kFieldsPerHalf;
}

// The name cut to the label's width; a numeric field keeps its "#" last, so the user can see why
// letters are refused.
std::string label_text(const std::string& name) {
  if (name.size() <= form::kLabelWidth) return name;
  if (name.back() == '#') return name.substr(0, form::kLabelWidth - 1) + '#';
  return name.substr(0, form::kLabelWidth);
}

}  // namespace

int field_row(int k) {
  return kFirstFieldRow + (k - 1) % kFieldsPerHalf;
}

int value_column(int k) {
  return in_right_half(k) ? 54 : 14;
}

int label_column(int k) {
  return in_right_half(k) ? 41 : 1;
}

void draw_form(Vesprano& v) {
  console::Console& c = v.rt.console;
  console::clear_screen(c);
  // Nothing that stood in the message area survives the redraw.
  v.editor.message_showing = false;
  for (int k = 1; k <= field_count(v); ++k) {
    place_cursor(v, step::kPlaceLabel, field_row(k), label_column(k));
    console::print_line(c, label_text(field_name(v, k)));
  }
  place_cursor(v, step::kPlaceTitle, 1, form::kTitleColumn);
  console::print(c, {console::text_item("VESPRANO "), console::text_item(v.status_word),
                     console::text_item(" RECORD #"),
                     console::number_item(v.current_position, console::Separator::kLineEnd)});
}

void show_field(Vesprano& v, int k) {
  // A stored value may hold control bytes (written by other programs): each stays in its own
  // cell as its glyph, so the value area reads back as the value.
  place_cursor(v, step::kPlaceValue, field_row(k), value_column(k));
  console::put_glyphs(v.rt.console, v.entry_values[static_cast<size_t>(k - 1)]);
}

void show_all_fields(Vesprano& v) {
  for (int k = 1; k <= field_count(v); ++k) show_field(v, k);
}

void copy_field_from_previous(Vesprano& v, int k) {
  v.entry_values[static_cast<size_t>(k - 1)] = v.previous_record[static_cast<size_t>(k - 1)];
  show_field(v, k);
}

void copy_entire_previous_record(Vesprano& v) {
  for (int k = 1; k <= field_count(v); ++k) copy_field_from_previous(v, k);
}

void show_message(Vesprano& v, const std::string& text) {
  place_cursor(v, step::kPlaceMessage, form::kMessageRow, form::kMessageColumn);
  console::print_line(v.rt.console, text);
  v.editor.message_showing = true;
}

void place_cursor(Vesprano& v, int step, int row, int column) {
  program::run_step(v.rt, step, [&] { console::move_cursor(v.rt.console, row, column); });
}

void print_at(Vesprano& v, int step, int row, int column, const std::string& text) {
  place_cursor(v, step, row, column);
  console::print_text(v.rt.console, text);
}

}  // namespace entry
