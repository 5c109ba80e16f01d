// SPDX-License-Identifier: MIT
#pragma once
// Console and keyboard services: printing with the PC's placement rules, reading the screen
// back, keys with soft-key texts, and the line reader. Plain procedures over one Console value.

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "console/print_items.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace console {

struct Console {
  Screen screen;
  Terminal* terminal = nullptr;
  std::array<std::string, 10> soft_keys;  // texts of F1-F10, at most 15 characters each
  std::string pending;                    // soft-key characters still to be delivered
  bool insert_mode = false;               // line reader's insert mode; kept between lines
  // Ctrl-Break at poll key and read keys too ends the program as it does in the line reader
  // (stop_on_break), for a program where it does so at every screen.
  bool break_always_stops = false;
};

// The program start state: screen cleared, cursor hidden at 1,1, labels off, soft keys empty.
void start_console(Console& console, Terminal& terminal);

// Blanks all 25 rows (labels shown again if on), cursor to row 1, column 1.
void clear_screen(Console& console);

// Cursor to row 1-25 (1-24 while labels are on), column 1-80; else kIllegalFunctionCall, cursor
// unchanged.
void move_cursor(Console& console, int row, int column);
void show_cursor(Console& console);
void hide_cursor(Console& console);
int cursor_row(const Console& console);
int cursor_column(const Console& console);

// The character writer: every printed character goes through it (7 beep, 13/10 line end,
// 12 clear, 28/29 cursor right/left, 9 tab, others written with wrap and scrolling of 1-24).
void write_char(Console& console, uint8_t code);
// write_char for each byte of `text` (no room rule).
void write_text(Console& console, std::string_view text);
// A line end through the character writer.
void write_line_end(Console& console);
// Puts each byte of `text` into the cell at the cursor as it stands, control codes included (the
// screen shows their PC picture glyphs), and moves the cursor on with the character writer's wrap
// and scrolling: no code acts, so what is put there reads back unchanged with character_at.
void put_glyphs(Console& console, std::string_view text);

// Gives `count` cells of row `row` from `column` on (all on that row) the attribute `attribute`;
// their characters and the cursor stay.
void set_attributes(Console& console, int row, int column, int count, uint8_t attribute);

// Prints the items in order, each followed by its separator; no items: just a line end.
void print(Console& console, std::initializer_list<PrintItem> items);
// Shorthands: one text with a line end, and one text with no line end.
void print_line(Console& console, std::string_view text = {});
void print_text(Console& console, std::string_view text);

// The code in the cell at row, column (range and error as move cursor). The cursor stays.
uint8_t character_at(const Console& console, int row, int column);

// Next key without echo: "" (never from a waiting terminal), one character, or 0 and the scan
// code. The console shows the screen and blocks until a key comes, so polling loops do not spin.
// Ctrl-Break is the character 3, or, with break_always_stops, stop_on_break.
std::string poll_key(Console& console);
// poll_key that also ends, with nothing, as soon as the descriptor `other` has something to read
// (the caller reads it); waits for both without using the CPU. Ctrl-Break as in poll_key.
std::optional<std::string> poll_key_or_input(Console& console, int other);
// The last typed character the PC cannot show that the terminal refused since the last call (a
// Unicode code point), 0 when none; forgotten once asked.
char32_t take_refused_character(Console& console);
// Waits for n keys; an extended key gives only its 0. Ctrl-Break as in poll_key.
std::string read_keys(Console& console, int count);
// Thrown by the line reader at Ctrl-Break, once it has written "*Break*": the program ends.
struct Break {};
// Ctrl-Break where the program ends at it, as the line reader does: insert mode off, a 13 and
// "*Break*" written, then Break thrown.
[[noreturn]] void stop_on_break(Console& console);

// How the line reader shows its prompt and ends its line.
struct LineOptions {
  bool question_mark = false;  // "? " after the prompt
  bool stay = false;           // no line end after Enter: the cursor stays behind the line
};

// The line reader: prompt, "? " when asked, editing keys, Enter ends; a line end after it unless
// it is to stay. Ctrl-Break writes 13 and "*Break*" and throws Break.
std::string read_line(Console& console, std::string_view prompt, LineOptions options = {});

// The beep (800 Hz, about 0.22 s) and the line reader's refusal sound. Return at once.
void beep(Console& console);
void refusal_sound(Console& console);

// Soft key n (1-10) gets the first 15 characters of `text`; another n is
// kIllegalFunctionCall.
void set_soft_key(Console& console, int key_number, std::string_view text);
// Blanks row 25 and opens it to the program.
void labels_off(Console& console);

// The console at program end: a line end, labels off, normal cursor shape, cursor shown, and the
// screen brought to the terminal.
void reset_console(Console& console);

}  // namespace console
