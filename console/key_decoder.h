// SPDX-License-Identifier: MIT
#pragma once
// Turns the bytes a terminal sends in raw mode into PC keystrokes: escape sequences of xterm,
// tmux, rxvt and the Linux console become extended keys (Alt, Ctrl and Shift forms included),
// typed UTF-8 becomes PC character codes. Pure: no I/O, no clock; the caller says whether more
// bytes may still be on their way.
//
// Usage: append what was read with feed(), then call next_key() until it returns kNothing. When it
// returns kNothing with bytes still pending (an ESC, an unfinished sequence or UTF-8 character),
// wait a short time (about 30 ms) for more bytes; if none come, call next_key() with
// `more_bytes_may_follow` false, which settles the pending bytes.
//
// Choices made here:
// - ESC followed by a function or cursor key sequence is that key's Alt form (rxvt sends Alt keys
//   that way, and it is the way to reach Alt-F keys on terminals that keep them for themselves).
// - ESC followed by anything else (an ordinary character, a control code) is the Esc key, and the
//   next byte is decoded on its own: ESC a gives Esc, then a. Terminal multiplexers turn a quickly
//   typed Esc, a into exactly these two bytes, and the Esc must not get lost.
// - An unfinished sequence whose bytes stop coming is taken as typed: Esc, then its characters.
// - Unknown but complete sequences are dropped whole.
// - A sequence longer than 32 bytes is dropped whole too, up to and with its final byte, however
//   its bytes arrive: the decoder does not keep more than that for one sequence.
// - Typed characters are accepted when the PC character set has them at 0x80-0xFF; others, the
//   picture glyphs of the control codes (which would act as Enter, Esc, ...), broken UTF-8 and,
//   in an 8-bit set, the bytes it has no character at are refused, so the terminal can beep.

#include <cstddef>
#include <string>
#include <string_view>

#include "console/character_set.h"
#include "console/keys.h"

namespace console {

// Bytes read from the terminal that are not yet keys.
struct KeyDecoder {
  // The set typed characters come in: UTF-8, or one byte each in an 8-bit set.
  CharacterSet character_set = CharacterSet::kUtf8;
  std::string pending;
  // While the rest of an over-long sequence is being dropped: the byte after its ESC, '[' or 'O',
  // which says what bytes belong to it. 0 otherwise.
  char dropping_rest_of = 0;
};

// The result of one decoding step.
struct Decoded {
  enum class Kind {
    kNothing,  // no complete keystroke in the pending bytes (possibly none pending at all)
    kKey,      // `key` is the next keystroke
    kRefused,  // a typed character the PC cannot show, or broken UTF-8: beep, nothing else
  };
  Kind kind = Kind::kNothing;
  Key key{};
  char32_t refused = 0;  // kRefused: the character refused; 0 for bytes that are no UTF-8
  bool operator==(const Decoded&) const = default;
};

// Appends bytes read from the terminal.
void feed(KeyDecoder& decoder, std::string_view bytes);

// Whether the decoder is in the middle of something (pending bytes or a sequence being dropped)
// and so waits only a short time for more bytes before next_key() without more to follow.
bool awaits_more_bytes(const KeyDecoder& decoder);

// Takes the next keystroke off the pending bytes. While `more_bytes_may_follow`, an ESC or an
// unfinished sequence at the end stays pending (kNothing); without it, a lone ESC is the Esc key
// and unfinished input is settled as described above (the rest of an over-long sequence is no
// longer waited for). Unknown sequences are dropped on the way.
Decoded next_key(KeyDecoder& decoder, bool more_bytes_may_follow);

}  // namespace console
