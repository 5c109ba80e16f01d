// SPDX-License-Identifier: MIT
// The split dialogue: the field list in two columns, the field chosen by its exact name, and the
// two bounds filled with blanks to the field's width.

#include "split/split_dialogue.h"

#include <string>

#include "console/console.h"

namespace split {

namespace {

using console::Separator;

// Field i's name, or the empty text past the last field (the odd count's last right column).
std::string name_of(const Torvalk& t, int field) {
  return field <= t.copy.fields.count ? t.copy.fields.names[static_cast<size_t>(field - 1)]
                                      : std::string();
}

void show_field_list(Torvalk& t) {
  const int half =
      (t.copy.fields.count % 2 == 0 ? t.copy.fields.count : t.copy.fields.count + 1) / 2;
  for (int i = 1; i <= half; ++i) {
    console::print(t.rt.console,
                   {console::number_item(static_cast<float>(i), Separator::kNextZone),
                    console::text_item(name_of(t, i), Separator::kNextZone),
                    console::text_item("", Separator::kNextZone),
                    console::number_item(static_cast<float>(i + half), Separator::kNextZone),
                    console::text_item(name_of(t, i + half), Separator::kLineEnd)});
  }
}

// Asks until the typed name equals a field's name exactly; returns that field's number.
int ask_split_field(Torvalk& t) {
  for (;;) {
    console::print_line(t.rt.console);
    const std::string typed = console::read_line(
        t.rt.console, "WHICH FIELD WOULD YOU LIKE TO USE TO SPLIT THE FILE? (Enter the NAME)  ");
    for (int i = 1; i <= t.copy.fields.count; ++i) {
      if (t.copy.fields.names[static_cast<size_t>(i - 1)] == typed) return i;
    }
    console::print_line(t.rt.console, typed + " IS NOT IN " + t.shared.database_name);
  }
}

std::string ask_bound(Torvalk& t, std::string_view prompt) {
  console::print_line(t.rt.console);
  return console::read_line(t.rt.console, prompt);
}

}  // namespace

void split_dialogue(Torvalk& t) {
  console::print_line(t.rt.console);
  console::print_line(t.rt.console);
  show_field_list(t);
  const int field = ask_split_field(t);
  t.copy.selection.split_field = field;
  std::string lower = ask_bound(t, "WHAT IS THE LOWER VALUE TO SPLIT WITH: ");
  std::string upper = ask_bound(t, "WHAT IS THE UPPER VALUE TO SPLIT WITH: ");
  program::split_selection(t.copy, field, std::move(lower), std::move(upper));
}

}  // namespace split
