// SPDX-License-Identifier: MIT
#include "console/escape_sequences.h"

#include <array>
#include <optional>
#include <vector>

namespace console {
namespace {

// The keys that escape sequences name, before any modifier is applied.
enum class Named : uint8_t {
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kHome,
  kUp,
  kPageUp,
  kLeft,
  kRight,
  kEnd,
  kDown,
  kPageDown,
  kIns,
  kDel,
  kBackTab,
};

// PC scan codes of a key alone and with Shift, Ctrl or Alt.
struct ScanCodes {
  uint8_t plain, shift, ctrl, alt;
};

constexpr std::array<ScanCodes, 23> kScanCodes = {{
    {59, 84, 94, 104},  {60, 85, 95, 105},  {61, 86, 96, 106},    {62, 87, 97, 107},
    {63, 88, 98, 108},  {64, 89, 99, 109},  {65, 90, 100, 110},   {66, 91, 101, 111},
    {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},
    {71, 71, 119, 151}, {72, 72, 141, 152}, {73, 73, 132, 153},   {75, 75, 115, 155},
    {77, 77, 116, 157}, {79, 79, 117, 159}, {80, 80, 145, 160},   {81, 81, 118, 161},
    {82, 82, 146, 162}, {83, 83, 147, 163}, {15, 15, 148, 165},
}};

// Modifier bits as terminals encode them in the parameter m = 1 + bits.
constexpr int kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8;

// Alt wins over Ctrl, Ctrl over Shift, as on the PC keyboard.
Key named_key(Named named, int modifiers) {
  const ScanCodes& codes = kScanCodes[static_cast<size_t>(named)];
  if (modifiers & (kAlt | kMeta)) return extended_key(codes.alt);
  if (modifiers & kCtrl) return extended_key(codes.ctrl);
  if (modifiers & kShift) return extended_key(codes.shift);
  return extended_key(codes.plain);
}

// What a sequence at the front of the pending bytes turned out to be.
struct Match {
  enum class Kind {
    kIncomplete,  // a prefix of a sequence: more bytes are needed
    kNamed,       // a function or cursor key with modifiers
    kChar,        // a keypad key that types a character
    kUnknown,     // a complete sequence that means nothing here: dropped
    kNone,        // the ESC starts no sequence: it is the Esc key
  };
  Kind kind = Kind::kNone;
  size_t length = 0;
  Named named = Named::kF1;
  int modifiers = 0;
  uint8_t code = 0;
};

Match incomplete(std::string_view bytes) {
  return Match{Match::Kind::kIncomplete, bytes.size()};
}
Match unknown(size_t length) {
  return Match{Match::Kind::kUnknown, length};
}
Match named_match(Named named, int modifiers, size_t length) {
  return Match{Match::Kind::kNamed, length, named, modifiers};
}
Match char_match(uint8_t code, size_t length) {
  return Match{Match::Kind::kChar, length, Named::kF1, 0, code};
}

// The key of "CSI n ~" (and rxvt's "CSI n ^", "CSI n $", "CSI n @").
std::optional<Named> tilde_key(int number) {
  switch (number) {
    case 1:
    case 7:
      return Named::kHome;
    case 2:
      return Named::kIns;
    case 3:
      return Named::kDel;
    case 4:
    case 8:
      return Named::kEnd;
    case 5:
      return Named::kPageUp;
    case 6:
      return Named::kPageDown;
    case 11:
      return Named::kF1;
    case 12:
      return Named::kF2;
    case 13:
      return Named::kF3;
    case 14:
      return Named::kF4;
    case 15:
      return Named::kF5;
    case 17:
      return Named::kF6;
    case 18:
      return Named::kF7;
    case 19:
      return Named::kF8;
    case 20:
      return Named::kF9;
    case 21:
      return Named::kF10;
    case 23:
      return Named::kF11;
    case 24:
      return Named::kF12;
    default:
      return std::nullopt;
  }
}

// The key of a sequence ending in a letter, "CSI 1 ; m X" or "SS3 X".
std::optional<Named> letter_key(char final) {
  switch (final) {
    case 'A':
      return Named::kUp;
    case 'B':
      return Named::kDown;
    case 'C':
      return Named::kRight;
    case 'D':
      return Named::kLeft;
    case 'H':
      return Named::kHome;
    case 'F':
      return Named::kEnd;
    case 'P':
      return Named::kF1;
    case 'Q':
      return Named::kF2;
    case 'R':
      return Named::kF3;
    case 'S':
      return Named::kF4;
    default:
      return std::nullopt;
  }
}

// Decimal parameters separated by ';'; empty when a byte other than a digit or ';' occurs (private
// sequences such as "CSI ? ..." or "CSI > ..."). An empty parameter is 0.
std::optional<std::vector<int>> parameters(std::string_view text) {
  std::vector<int> numbers(1, 0);
  for (char byte : text) {
    if (byte == ';') {
      numbers.push_back(0);
    } else if (byte >= '0' && byte <= '9') {
      if (numbers.back() < 10000) numbers.back() = numbers.back() * 10 + (byte - '0');
    } else {
      return std::nullopt;
    }
  }
  return numbers;
}

// Modifier bits from the parameter m (1 or missing: none).
int modifier_bits(const std::vector<int>& numbers, size_t index) {
  if (index >= numbers.size() || numbers[index] < 1) return 0;
  return numbers[index] - 1;
}

// "ESC [ [ X": the Linux console's F1-F5.
Match linux_function_key(std::string_view bytes) {
  if (bytes.size() < 4) return incomplete(bytes);
  char final = bytes[3];
  if (final >= 'A' && final <= 'E') {
    return named_match(static_cast<Named>(static_cast<int>(Named::kF1) + (final - 'A')), 0, 4);
  }
  if (final < 0x20 || final > 0x7E) return unknown(3);
  return unknown(4);
}

// "ESC [ parameters intermediates final".
Match control_sequence(std::string_view bytes) {
  if (bytes.size() < 3) return incomplete(bytes);
  if (bytes[2] == '[') return linux_function_key(bytes);
  size_t end = 2;
  while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x3F) ++end;
  if (end == bytes.size()) return incomplete(bytes);
  char final = bytes[end];
  size_t length = end + 1;
  // A byte that cannot be part of a sequence breaks it off; it is decoded on its own.
  if (final < 0x40 || final > 0x7E) return unknown(end);
  std::optional<std::vector<int>> numbers = parameters(bytes.substr(2, end - 2));
  if (!numbers) return unknown(length);
  int first = (*numbers)[0];
  switch (final) {
    case '~':
    case '^':
    case '$':
    case '@': {
      std::optional<Named> named = tilde_key(first);
      if (!named) return unknown(length);
      int modifiers = modifier_bits(*numbers, 1);
      if (final == '^') modifiers |= kCtrl;
      if (final == '$') modifiers |= kShift;
      if (final == '@') modifiers |= kCtrl | kShift;
      return named_match(*named, modifiers, length);
    }
    case 'Z':
      return named_match(Named::kBackTab, modifier_bits(*numbers, 1), length);
    case 'a':
    case 'b':
    case 'c':
    case 'd':  // rxvt's Shift-arrows
      return named_match(*letter_key(static_cast<char>(final - 'a' + 'A')), kShift, length);
    case 'P':
      // "CSI P" alone is st's Del with the keypad in its normal mode. F1 comes as "SS3 P", and
      // as "CSI 1 ; m P" with modifiers.
      if (length == 3) return named_match(Named::kDel, 0, length);
      [[fallthrough]];
    case 'Q':
    case 'R':
    case 'S':
      // Likewise F2-F4: only with a modifier after "1 ;".
      if (numbers->size() < 2 || first > 1) return unknown(length);
      return named_match(*letter_key(final), modifier_bits(*numbers, 1), length);
    case 'h':
      // st's Ins with the keypad in its normal mode (the set-mode sequence of insert mode).
      if (length == 4 && first == 4) return named_match(Named::kIns, 0, length);
      return unknown(length);
    default: {
      std::optional<Named> named = letter_key(final);
      if (!named || first > 1) return unknown(length);
      return named_match(*named, modifier_bits(*numbers, 1), length);
    }
  }
}

// "ESC O final", optionally with a modifier digit before the final (older xterms).
Match single_shift_sequence(std::string_view bytes) {
  size_t end = 2;
  while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
  if (end == bytes.size()) return incomplete(bytes);
  char final = bytes[end];
  size_t length = end + 1;
  if (final < 0x40 || final > 0x7E) return unknown(end);
  int modifiers = 0;
  if (end > 2) {
    std::optional<std::vector<int>> numbers = parameters(bytes.substr(2, end - 2));
    modifiers = modifier_bits(*numbers, 0);
  }
  if (std::optional<Named> named = letter_key(final)) {
    return named_match(*named, modifiers, length);
  }
  static constexpr std::string_view kKeypadFinals = "jklmnopqrstuvwxy";
  static constexpr std::string_view kKeypadChars = "*+,-./0123456789";
  switch (final) {
    case 'a':
      return named_match(Named::kUp, kCtrl, length);  // rxvt's Ctrl-arrows
    case 'b':
      return named_match(Named::kDown, kCtrl, length);
    case 'c':
      return named_match(Named::kRight, kCtrl, length);
    case 'd':
      return named_match(Named::kLeft, kCtrl, length);
    case 'M':
      return char_match('\r', length);  // keypad Enter in application mode
    case 'X':
      return char_match('=', length);
    default:
      if (size_t at = kKeypadFinals.find(final); at != std::string_view::npos) {
        return char_match(static_cast<uint8_t>(kKeypadChars[at]), length);
      }
      return unknown(length);
  }
}

// What the bytes starting with an ESC are.
Match sequence_at(std::string_view bytes) {
  if (bytes.size() < 2) return incomplete(bytes);
  if (bytes[1] == '[') return control_sequence(bytes);
  if (bytes[1] == 'O') return single_shift_sequence(bytes);
  if (bytes[1] != kEsc) return Match{};
  // ESC before a key's own sequence: the key with Alt.
  if (bytes.size() < 3) return incomplete(bytes);
  if (bytes[2] != '[' && bytes[2] != 'O') return Match{};
  Match inner = sequence_at(bytes.substr(1));
  switch (inner.kind) {
    case Match::Kind::kIncomplete:
      return incomplete(bytes);
    case Match::Kind::kNamed:
      return named_match(inner.named, inner.modifiers | kAlt, inner.length + 1);
    case Match::Kind::kUnknown:
      return unknown(inner.length + 1);
    case Match::Kind::kChar:
      // No Alt form: Esc, then the character. Over-long, it is dropped whole from the first ESC,
      // as it is when its bytes come one at a time and fill the pending bytes first.
      if (inner.length + 1 > kMaxSequence) return unknown(inner.length + 1);
      return Match{};
    default:
      return Match{};
  }
}

}  // namespace

EscapeMatch escape_sequence(std::string_view bytes) {
  const Match match = sequence_at(bytes);
  EscapeMatch result;
  result.length = match.length;
  switch (match.kind) {
    case Match::Kind::kIncomplete:
      result.kind = EscapeMatch::Kind::kIncomplete;
      break;
    case Match::Kind::kNamed:
      result.kind = EscapeMatch::Kind::kKey;
      result.key = named_key(match.named, match.modifiers);
      break;
    case Match::Kind::kChar:
      result.kind = EscapeMatch::Kind::kKey;
      result.key = char_key(match.code);
      break;
    case Match::Kind::kUnknown:
      result.kind = EscapeMatch::Kind::kUnknown;
      break;
    case Match::Kind::kNone:
      result.kind = EscapeMatch::Kind::kNone;
      break;
  }
  return result;
}

}  // namespace console
