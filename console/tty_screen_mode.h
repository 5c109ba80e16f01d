#pragma once
// Which of the terminal's screens ncurses draws on.

namespace console {

// Right after newterm(): leaves the alternate screen ncurses has just asked for and keeps it
// from switching at the end, so the program draws on the terminal's normal screen and what it
// leaves there stays after it ends.
void use_normal_screen();

}  // namespace console
