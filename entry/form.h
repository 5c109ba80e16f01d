// SPDX-License-Identifier: MIT
#pragma once
// The record form: the title line, a label and a value area per field in two halves of 21 rows,
// the message area and insert indicator on row 1 and the prompt line on row 24. While a field is
// edited its text lives only in its value area, so these positions are part of the data path.

#include <string>

#include "entry/vesprano.h"

namespace entry {

// Rows and columns of the form that other modules write to.
namespace form {
constexpr int kMessageRow = 1;
constexpr int kMessageColumn = 5;
constexpr int kMessageWidth = 18;  // the message area is cleared with this many blanks
constexpr int kTitleColumn = 25;
constexpr int kInsertColumn = 60;
constexpr int kPromptRow = 24;
constexpr int kPromptColumn = 10;
constexpr int kNumberQuestionColumn = 40;
constexpr int kLabelWidth = 13;  // a longer name is cut (a numeric one keeps its "#" last)
}  // namespace form

// The row of field k (1 to 42): rows 3 to 23, fields 1 and 22 on row 3.
int field_row(int k);
// The first column of field k's value area: 14 for fields 1 to 21, 54 for fields 22 to 42.
int value_column(int k);
// The first column of field k's label: 1 or 41.
int label_column(int k);

// Clears the screen, prints the labels of fields 1 to N and then the title line "VESPRANO ",
// the status word, " RECORD #" and the current position as a printed number.
void draw_form(Vesprano& v);
// Prints entry value k in field k's value area; the cursor stays just after it.
void show_field(Vesprano& v, int k);
// show_field for every field in order.
void show_all_fields(Vesprano& v);
// Entry value k := previous record k, then shown (the F1 copy).
void copy_field_from_previous(Vesprano& v, int k);
// copy_field_from_previous for every field in order (the F2 copy; display mode shows a record
// with it too).
void copy_entire_previous_record(Vesprano& v);
// Writes `text` in the message area and notes that a message stands there (the next key read by
// the field editor clears it).
void show_message(Vesprano& v, const std::string& text);
// Moves the cursor to row, column in the numbered step `step` (a cell off the screen fails there).
void place_cursor(Vesprano& v, int step, int row, int column);
// place_cursor, then `text` with no line end.
void print_at(Vesprano& v, int step, int row, int column, const std::string& text);

}  // namespace entry
