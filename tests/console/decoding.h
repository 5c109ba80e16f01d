// SPDX-License-Identifier: MIT
#pragma once
// What the key decoder makes of bytes, as readable key names, for the decoder's tests.

#include <string>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"

namespace console {

// Everything the decoder makes of `bytes` arriving in one read and then a pause, written as
// "key names" for readable failures: "0,59" for an extended key, "13" for a character,
// "break" and "refused".
inline std::string describe(const Decoded& decoded) {
  if (decoded.kind == Decoded::Kind::kRefused) return "refused";
  if (decoded.key.is_break) return "break";
  if (decoded.key.extended()) return "0," + std::to_string(decoded.key.scan);
  return std::to_string(decoded.key.code);
}

inline std::vector<std::string> decode_all(KeyDecoder& decoder) {
  std::vector<std::string> keys;
  for (;;) {
    Decoded decoded = next_key(decoder, false);
    if (decoded.kind == Decoded::Kind::kNothing) break;
    keys.push_back(describe(decoded));
  }
  return keys;
}

inline std::vector<std::string> decode_all(std::string_view bytes) {
  KeyDecoder decoder;
  feed(decoder, bytes);
  return decode_all(decoder);
}

// The same for `bytes` arriving in reads of the given sizes (the rest in one last read), each
// read taken as far as it goes before the next one comes, and a pause at the end.
inline std::vector<std::string> decode_in_reads(std::string_view bytes,
                                                const std::vector<size_t>& sizes) {
  KeyDecoder decoder;
  std::vector<std::string> keys;
  auto read = [&](std::string_view piece) {
    feed(decoder, piece);
    for (Decoded d = next_key(decoder, true); d.kind != Decoded::Kind::kNothing;
         d = next_key(decoder, true)) {
      keys.push_back(describe(d));
    }
  };
  size_t at = 0;
  for (size_t size : sizes) {
    read(bytes.substr(at, size));
    at += size;
  }
  read(bytes.substr(at));
  for (const std::string& key : decode_all(decoder)) keys.push_back(key);
  return keys;
}

inline std::vector<size_t> byte_by_byte(std::string_view bytes) {
  return std::vector<size_t>(bytes.size(), 1);
}

struct SequenceCase {
  const char* terminal;
  const char* key;
  std::string bytes;
  const char* expected;  // as describe() writes it
};

// Every sequence the terminals send for the PC keys.
inline const SequenceCase kSequences[] = {
    // tmux and xterm alike.
    {"tmux/xterm", "F1", "\x1bOP", "0,59"},
    {"tmux/xterm", "F2", "\x1bOQ", "0,60"},
    {"tmux/xterm", "F3", "\x1bOR", "0,61"},
    {"tmux/xterm", "F4", "\x1bOS", "0,62"},
    {"tmux/xterm", "F5", "\x1b[15~", "0,63"},
    {"tmux/xterm", "F6", "\x1b[17~", "0,64"},
    {"tmux/xterm", "F7", "\x1b[18~", "0,65"},
    {"tmux/xterm", "F8", "\x1b[19~", "0,66"},
    {"tmux/xterm", "F9", "\x1b[20~", "0,67"},
    {"tmux/xterm", "F10", "\x1b[21~", "0,68"},
    {"tmux/xterm", "Alt-F1", "\x1b[1;3P", "0,104"},
    {"tmux/xterm", "Alt-F2", "\x1b[1;3Q", "0,105"},
    {"tmux/xterm", "Alt-F3", "\x1b[1;3R", "0,106"},
    {"tmux/xterm", "Alt-F4", "\x1b[1;3S", "0,107"},
    {"tmux/xterm", "Alt-F5", "\x1b[15;3~", "0,108"},
    {"tmux/xterm", "Alt-F6", "\x1b[17;3~", "0,109"},
    {"tmux/xterm", "Alt-F7", "\x1b[18;3~", "0,110"},
    {"tmux/xterm", "Alt-F8", "\x1b[19;3~", "0,111"},
    {"tmux/xterm", "Alt-F9", "\x1b[20;3~", "0,112"},
    {"tmux/xterm", "Alt-F10", "\x1b[21;3~", "0,113"},
    {"tmux/xterm", "Shift-F1", "\x1b[1;2P", "0,84"},
    {"tmux/xterm", "Shift-F4", "\x1b[1;2S", "0,87"},
    {"tmux/xterm", "Shift-F5", "\x1b[15;2~", "0,88"},
    {"tmux/xterm", "Shift-F10", "\x1b[21;2~", "0,93"},
    {"tmux/xterm", "Ctrl-F1", "\x1b[1;5P", "0,94"},
    {"tmux/xterm", "Ctrl-F5", "\x1b[15;5~", "0,98"},
    {"tmux/xterm", "Ctrl-F10", "\x1b[21;5~", "0,103"},
    {"tmux/xterm", "Ctrl-Alt-F3 (Alt wins)", "\x1b[1;7R", "0,106"},
    {"tmux/xterm", "Ins", "\x1b[2~", "0,82"},
    {"tmux/xterm", "Del", "\x1b[3~", "0,83"},
    {"tmux/xterm", "PageUp", "\x1b[5~", "0,73"},
    {"tmux/xterm", "PageDown", "\x1b[6~", "0,81"},
    {"tmux/xterm", "Up", "\x1b[A", "0,72"},
    {"tmux/xterm", "Down", "\x1b[B", "0,80"},
    {"tmux/xterm", "Right", "\x1b[C", "0,77"},
    {"tmux/xterm", "Left", "\x1b[D", "0,75"},
    {"tmux/xterm", "Up (keypad mode)", "\x1bOA", "0,72"},
    {"tmux/xterm", "Down (keypad mode)", "\x1bOB", "0,80"},
    {"tmux/xterm", "Right (keypad mode)", "\x1bOC", "0,77"},
    {"tmux/xterm", "Left (keypad mode)", "\x1bOD", "0,75"},
    {"tmux/xterm", "Ctrl-Left", "\x1b[1;5D", "0,115"},
    {"tmux/xterm", "Ctrl-Right", "\x1b[1;5C", "0,116"},
    {"tmux/xterm", "Ctrl-Home", "\x1b[1;5H", "0,119"},
    {"tmux/xterm", "Ctrl-End", "\x1b[1;5F", "0,117"},
    {"tmux/xterm", "Shift-Left (no Shift form)", "\x1b[1;2D", "0,75"},
    {"tmux/xterm", "Backspace", "\x7f", "8"},
    {"tmux/xterm", "Ctrl-Backspace, C-h", "\x08", "8"},
    {"tmux/xterm", "Enter", "\r", "13"},
    {"tmux/xterm", "keypad Enter", "\n", "13"},
    {"tmux/xterm", "Tab", "\t", "9"},
    {"tmux/xterm", "Esc", "\x1b", "27"},
    {"tmux/xterm", "Ctrl-C", "\x03", "break"},
    {"tmux", "Home", "\x1b[1~", "0,71"},
    {"tmux", "End", "\x1b[4~", "0,79"},
    {"xterm", "Home", "\x1b[H", "0,71"},
    {"xterm", "End", "\x1b[F", "0,79"},
    {"xterm", "Home (keypad mode)", "\x1bOH", "0,71"},
    {"xterm", "End (keypad mode)", "\x1bOF", "0,79"},
    {"xterm", "keypad Enter (keypad mode)", "\x1bOM", "13"},
    {"xterm", "Shift-Tab", "\x1b[Z", "0,15"},
    // The Linux console.
    {"linux", "F1", "\x1b[[A", "0,59"},
    {"linux", "F2", "\x1b[[B", "0,60"},
    {"linux", "F3", "\x1b[[C", "0,61"},
    {"linux", "F4", "\x1b[[D", "0,62"},
    {"linux", "F5", "\x1b[[E", "0,63"},
    // rxvt.
    {"rxvt", "Home", "\x1b[7~", "0,71"},
    {"rxvt", "End", "\x1b[8~", "0,79"},
    {"rxvt", "F1", "\x1b[11~", "0,59"},
    {"rxvt", "F4", "\x1b[14~", "0,62"},
    {"rxvt", "Ctrl-Left", "\x1bOd", "0,115"},
    {"rxvt", "Ctrl-Right", "\x1bOc", "0,116"},
    {"rxvt", "Ctrl-Home", "\x1b[7^", "0,119"},
    {"rxvt", "Ctrl-End", "\x1b[8^", "0,117"},
    {"rxvt", "Alt-F3", "\x1b\x1b[13~", "0,106"},
    // st: with the keypad in transmit mode as xterm; in its normal mode Del and Ins differ.
    {"st, keypad transmit", "Ins", "\x1b[2~", "0,82"},
    {"st, keypad transmit", "Del", "\x1b[3~", "0,83"},
    {"st, keypad normal", "Ins", "\x1b[4h", "0,82"},
    {"st, keypad normal", "Del (never F1)", "\x1b[P", "0,83"},
    // ESC in front of a key's sequence: its Alt form.
    {"any", "Esc F3", "\x1b\x1bOR", "0,106"},
    {"any", "Esc F5", "\x1b\x1b[15~", "0,108"},
    {"any", "Esc F10", "\x1b\x1b[21~", "0,113"},
    {"any", "Esc F1 (Linux console)", "\x1b\x1b[[A", "0,104"},
    {"any", "Esc Home", "\x1b\x1b[1~", "0,151"},
    {"any", "Esc Up", "\x1b\x1b[A", "0,152"},
};

}  // namespace console
