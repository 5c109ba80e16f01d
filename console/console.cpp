// SPDX-License-Identifier: MIT
// The console's lifecycle, sounds and soft-key table.

#include "console/console.h"

#include "errors/failure.h"

namespace console {

void start_console(Console& console, Terminal& terminal) {
  console = Console{};
  console.terminal = &terminal;
}

void beep(Console& console) {
  console.terminal->tone(800, 220);
}

void refusal_sound(Console& console) {
  console.terminal->tone(1000, 55);
  console.terminal->tone(500, 55);
}

void set_soft_key(Console& console, int key_number, std::string_view text) {
  if (key_number < 1 || key_number > static_cast<int>(console.soft_keys.size()))
    errors::raise_error(errors::kIllegalFunctionCall);
  console.soft_keys[key_number - 1] = std::string(text.substr(0, 15));
}

void reset_console(Console& console) {
  write_line_end(console);
  // Row 25 is blanked only when the labels held it; a program's own text there stays.
  if (console.screen.labels_on) labels_off(console);
  console.screen.cursor_shape = CursorShape::kUnderline;
  show_cursor(console);
  console.terminal->show(console.screen);
}

}  // namespace console
