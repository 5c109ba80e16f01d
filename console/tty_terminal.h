// SPDX-License-Identifier: MIT
#pragma once
// The real terminal: any Linux terminal (xterm, tmux, the Linux console) shows the 80 x 25 screen
// model, drawn with the escape sequences terminfo gives for its type, and the raw bytes it sends
// are turned into PC keys by the key decoder.

#include <memory>
#include <optional>

#include "console/terminal.h"

namespace console {

class TtyTerminal : public Terminal {
 public:
  // Takes over the terminal on standard input and output: raw input without echo, the keypad in
  // transmit mode, the glyphs written and typed characters read in the character set of the
  // user's locale, and handlers that give the terminal back on SIGHUP, SIGTERM, SIGINT, SIGQUIT
  // (then exit with 128 + the signal), on fatal signals and on the other signals a user or the
  // system sends whose default action ends the process (then die of them). SIGWINCH, SIGTSTP and
  // SIGCONT stay blocked except while it sleeps for a key, so none is missed and none comes in
  // the middle of a frame. Nothing is sent before the first screen, which goes out in one write.
  // Only one may exist at a time. Throws std::runtime_error, with a message for the user, when
  // standard input or output is no terminal or the terminal type cannot show the screen (unknown,
  // TERM not set, no cursor addressing); std::bad_alloc when memory runs out.
  TtyTerminal();
  // Calls restore().
  ~TtyTerminal() override;
  TtyTerminal(const TtyTerminal&) = delete;
  TtyTerminal& operator=(const TtyTerminal&) = delete;

  // Shows `screen`, then sleeps until a key comes. Bytes that make no key are dropped; a typed
  // character the PC cannot show rings the bell. While the terminal is smaller than 80 x 25 a
  // notice asking to enlarge it (inside tmux, saying that its status line takes a row) replaces
  // the screen and keys are ignored; the screen comes back as soon as the terminal is large
  // enough. The terminal's suspend key (Ctrl-Z) and SIGTSTP give the terminal back as restore()
  // does and stop the program (the key its whole process group, as a terminal that is not raw
  // does); once it is continued, and after any SIGCONT, the terminal is taken again and the whole
  // screen drawn. A terminal that has gone away (its input ended or hung up, or its output
  // failing for good) ends the process like SIGHUP, also when a key has come. Throws
  // std::logic_error after restore().
  Key wait_key(const Screen& screen) override;

  // wait_key that also wakes, with no key, when `other` has something to read; keys typed ahead
  // come first.
  std::optional<Key> wait_key_or_input(const Screen& screen, int other) override;

  // Rings the terminal bell (on the Linux console at `hertz` for `milliseconds`). Never waits.
  void tone(int hertz, int milliseconds) override;

  // The last character refused since the last call (0: none).
  char32_t take_refused_character() override;

  // A terminal bell cannot be stopped; does nothing.
  void stop_tone() override;

  // The monotonic clock of the system, in milliseconds.
  int64_t milliseconds_now() override;

  // Sends the cells that changed since the last show, the cursor position, visibility and shape,
  // in one write.
  void show(const Screen& screen) override;

  // Gives the terminal back as it was found: the cursor below the program's last output, shown,
  // in the terminal's own shape, the attributes off, the keypad in its normal mode, and the
  // terminal modes and the signal mask restored (a program started next inherits the mask).
  // Later calls do nothing.
  void restore();

  struct State;

 private:
  std::optional<Key> wait(const Screen& screen, int other);
  std::unique_ptr<State> state_;
};

}  // namespace console
