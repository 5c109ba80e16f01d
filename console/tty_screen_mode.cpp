// Kept apart: <term.h> defines macros with everyday names (lines, columns, tab, ...).

#include "console/tty_screen_mode.h"

#include <curses.h>
#include <term.h>

namespace console {

void use_normal_screen() {
  if (enter_ca_mode == nullptr || exit_ca_mode == nullptr) return;
  doupdate();  // sends what newterm() queued, the switch to the alternate screen among it
  putp(exit_ca_mode);
  fflush(stdout);
  enter_ca_mode = nullptr;
  exit_ca_mode = nullptr;
  clearok(curscr, TRUE);  // the next update draws every cell on the normal screen
}

}  // namespace console
