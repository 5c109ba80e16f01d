// SPDX-License-Identifier: MIT
#pragma once
// The narrow seam between the console and the outside world: the real terminal (tty_terminal.h)
// or the scripted terminal of the tests.

#include <cstdint>
#include <optional>

#include "console/keys.h"
#include "console/screen.h"

namespace console {

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Shows `screen`, then waits for the next keystroke and returns it. Uses no CPU while it
  // waits. A terminal that can give no more keys (the tests' script) throws an exception of its
  // own, which passes through the program to whoever started it.
  virtual Key wait_key(const Screen& screen) = 0;

  // wait_key that also ends, with no key, as soon as the descriptor `other` has something to read
  // (the caller then reads it): a screen that follows something besides the keyboard waits for
  // both at once and uses no CPU while neither comes. A terminal that cannot wait on another
  // descriptor waits for a key alone.
  virtual std::optional<Key> wait_key_or_input(const Screen& screen, int other) {
    (void)other;
    return wait_key(screen);
  }

  // Starts a tone of `hertz` for `milliseconds`; returns at once. A tone asked for while another
  // sounds follows it.
  virtual void tone(int hertz, int milliseconds) = 0;

  // Stops a sounding tone (Ctrl-Break does this).
  virtual void stop_tone() = 0;

  // A clock that only goes forward, in milliseconds: asked right after wait_key, it tells when
  // that key came (to tell a key that follows another at once from one typed later).
  virtual int64_t milliseconds_now() = 0;

  // The last typed character that the PC cannot show (and the terminal refused with its bell)
  // since the last call, as a Unicode code point; 0 when there was none. The call forgets it. A
  // prompt that must not lose a character silently asks it after the line is read.
  virtual char32_t take_refused_character() { return 0; }

  // Brings the terminal up to date with `screen` without waiting (before the program ends or
  // hands over, so what stays on the screen is what the program left there).
  virtual void show(const Screen& screen) = 0;
};

}  // namespace console
