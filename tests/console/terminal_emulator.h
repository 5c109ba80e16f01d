// SPDX-License-Identifier: MIT
#pragma once
// A small terminal for the tests of what the program sends a real one: the VT100/ANSI sequences
// the terminal types in use have in common (cursor addressing and moves, clearing, inserting and
// deleting characters, attributes off and on, the cursor's and the keypad's modes), the two
// character sets G0 and G1 with the VT100 line-drawing characters, and the bytes of one character
// set (UTF-8, ISO-8859-1 or ASCII). Everything else it meets is a fault of the sender and is
// recorded: a control code it does not take (a byte 0x80-0x9F in an 8-bit set among them), an
// escape sequence no terminal type here has, padding sent as text.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"

namespace console {

class TerminalEmulator {
 public:
  enum class Bytes { kUtf8, kLatin1, kAscii };

  // `line_drawing`: the terminal type's acsc, which says by which of its characters it shows
  // each VT100 line-drawing letter.
  TerminalEmulator(Bytes bytes, std::string_view line_drawing) : bytes_(bytes) {
    for (size_t i = 0; i + 1 < line_drawing.size(); i += 2) {
      shown_letter_[static_cast<unsigned char>(line_drawing[i + 1]) & 0x7F] = line_drawing[i];
    }
  }

  // The glyph shown in a cell, from 1.
  char32_t at(int row, int column) const { return cells_[index(row, column)]; }
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }
  bool cursor_visible() const { return cursor_visible_; }
  // The keypad's cursor and function keys send their transmit-mode sequences.
  bool keypad_transmit() const { return application_cursor_ || application_keypad_; }
  // What went wrong so far, one line each; empty when nothing did.
  const std::vector<std::string>& faults() const { return faults_; }

  void run(std::string_view out) {
    if (out.find("$<") != std::string_view::npos) fault("padding sent as text");
    for (size_t i = 0; i < out.size();) i = step(out, i);
  }

 private:
  static size_t index(int row, int column) {
    return static_cast<size_t>((row - 1) * kColumns + (column - 1));
  }

  void fault(const std::string& what) {
    if (faults_.size() < 20) faults_.push_back(what);
  }

  // The glyph a VT100 shows for a line-drawing letter.
  static char32_t line_drawing_glyph(char letter) {
    static constexpr std::string_view kLetters = "qxlkmjtuwvna0fg~}{yz`,+-.h";
    static constexpr char32_t kGlyphs[] = {0x2500, 0x2502, 0x250C, 0x2510, 0x2514, 0x2518, 0x251C,
                                           0x2524, 0x252C, 0x2534, 0x253C, 0x2592, 0x2588, 0x00B0,
                                           0x00B1, 0x00B7, 0x00A3, 0x03C0, 0x2264, 0x2265, 0x25C6,
                                           0x2190, 0x2192, 0x2191, 0x2193, 0x2591};
    const size_t at = kLetters.find(letter);
    return at == std::string_view::npos ? U'\uFFFD' : kGlyphs[at];
  }

  void put(char32_t glyph) {
    if (wrap_pending_) {
      wrap_pending_ = false;
      column_ = 1;
      if (row_ < kRows) ++row_;
    }
    const bool graphics = shifted_ ? g1_graphics_ : g0_graphics_;
    if (graphics && glyph > 0x20 && glyph < 0x7F) {
      const char letter = shown_letter_[glyph];
      glyph = letter != 0 ? line_drawing_glyph(letter) : U'\uFFFD';
    }
    cells_[index(row_, column_)] = glyph;
    if (column_ < kColumns) {
      ++column_;
    } else if (wraps_) {
      wrap_pending_ = true;
    }
  }

  size_t step(std::string_view out, size_t i) {
    const auto byte = static_cast<unsigned char>(out[i]);
    if (byte == 0x1B) return escape(out, i + 1);
    if (byte >= 0x20 && byte < 0x7F) {
      put(byte);
      return i + 1;
    }
    if (byte < 0x20 || byte == 0x7F) {
      control(byte);
      return i + 1;
    }
    if (bytes_ == Bytes::kLatin1 && byte >= 0xA0) {
      put(byte);
      return i + 1;
    }
    if (bytes_ != Bytes::kUtf8) {
      fault("byte " + std::to_string(byte) + " is no character here" +
            (byte < 0xA0 ? " (a control code)" : ""));
      return i + 1;
    }
    const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    char32_t glyph = byte & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    for (size_t k = 1; k < length && i + k < out.size(); ++k) {
      glyph = glyph << 6 | (static_cast<unsigned char>(out[i + k]) & 0x3F);
    }
    put(glyph);
    return i + length;
  }

  void control(unsigned char byte) {
    switch (byte) {
      case 0x00:  // a pad character
      case 0x07:
        return;
      case 0x08:
        wrap_pending_ = false;
        if (column_ > 1) --column_;
        return;
      case 0x0D:
        wrap_pending_ = false;
        column_ = 1;
        return;
      case 0x0A:
        if (row_ < kRows) ++row_;
        return;
      case 0x0E:
        shifted_ = true;
        return;
      case 0x0F:
        shifted_ = false;
        return;
      default:
        fault("control code " + std::to_string(byte));
    }
  }

  size_t escape(std::string_view out, size_t i) {
    if (i >= out.size()) {
      fault("ESC at the end");
      return i;
    }
    const char next = out[i];
    if ((next == '(' || next == ')') && i + 1 < out.size()) {
      (next == '(' ? g0_graphics_ : g1_graphics_) = out[i + 1] == '0';
      return i + 2;
    }
    if (next == '=' || next == '>') {
      application_keypad_ = next == '=';
      return i + 1;
    }
    if (next != '[') {
      fault(std::string("ESC ") + next);
      return i + 1;
    }
    size_t end = i + 1;
    while (end < out.size() && !(out[end] >= 0x40 && out[end] <= 0x7E)) ++end;
    if (end == out.size()) {
      fault("unfinished sequence");
      return end;
    }
    control_sequence(std::string(out.substr(i + 1, end - i - 1)), out[end]);
    return end + 1;
  }

  // The numbers of "n;m", missing ones 0.
  static std::vector<int> numbers(const std::string& parameters) {
    std::vector<int> result(1, 0);
    for (char c : parameters) {
      if (c == ';') {
        result.push_back(0);
      } else if (c >= '0' && c <= '9') {
        result.back() = result.back() * 10 + (c - '0');
      }
    }
    return result;
  }

  void mode(const std::string& parameters, bool set) {
    if (parameters == "?25") {
      cursor_visible_ = set;
    } else if (parameters == "?1") {
      application_cursor_ = set;
    } else if (parameters == "?7") {
      wraps_ = set;
    } else if (parameters != "?12" && parameters != "34") {  // cursor blinking, its visibility
      fault("mode " + parameters + (set ? "h" : "l"));
    }
  }

  void control_sequence(const std::string& parameters, char final) {
    const std::vector<int> n = numbers(parameters);
    const int count = std::max(1, n[0]);
    wrap_pending_ = wrap_pending_ && final == 'm';
    switch (final) {
      case 'H':
        row_ = std::clamp(n[0] == 0 ? 1 : n[0], 1, kRows);
        column_ = std::clamp(n.size() < 2 || n[1] == 0 ? 1 : n[1], 1, kColumns);
        return;
      case 'J': {
        const size_t from = n[0] == 2 ? 0 : index(row_, column_);
        std::fill(cells_.begin() + static_cast<long>(from), cells_.end(), U' ');
        return;
      }
      case 'K':
        for (int c = column_; c <= kColumns; ++c) cells_[index(row_, c)] = U' ';
        return;
      case '@':
        for (int k = 0; k < count; ++k) {
          for (int c = kColumns; c > column_; --c) cells_[index(row_, c)] = at(row_, c - 1);
          cells_[index(row_, column_)] = U' ';
        }
        return;
      case 'P':
        for (int k = 0; k < count; ++k) {
          for (int c = column_; c < kColumns; ++c) cells_[index(row_, c)] = at(row_, c + 1);
          cells_[index(row_, kColumns)] = U' ';
        }
        return;
      case 'C':
        column_ = std::min(kColumns, column_ + count);
        return;
      case 'D':
        column_ = std::max(1, column_ - count);
        return;
      case 'm':
      case 'q':  // the cursor's shape
      case 'c':  // the Linux console's cursor shape
      case ']':  // the Linux console's bell
        return;
      case 'h':
      case 'l':
        mode(parameters, final == 'h');
        return;
      default:
        fault("sequence " + parameters + final);
    }
  }

  Bytes bytes_;
  std::array<char, 128> shown_letter_{};  // the VT100 letter each of the terminal's shows
  std::array<char32_t, kRows* kColumns> cells_ = [] {
    std::array<char32_t, kRows * kColumns> blank{};
    blank.fill(U' ');
    return blank;
  }();
  int row_ = 1;
  int column_ = 1;
  bool wrap_pending_ = false;
  bool wraps_ = true;
  bool cursor_visible_ = true;
  bool application_cursor_ = false;
  bool application_keypad_ = false;
  bool g0_graphics_ = false;
  bool g1_graphics_ = false;
  bool shifted_ = false;
  std::vector<std::string> faults_;
};

}  // namespace console
