// SPDX-License-Identifier: MIT
#include "console/key_decoder.h"

#include <array>
#include <optional>
#include <vector>

#include "console/character_set.h"
#include "console/cp437.h"
#include "console/escape_sequences.h"

namespace console {
namespace {

Decoded key_result(Key key) {
  return Decoded{Decoded::Kind::kKey, key};
}

// The key of one byte below 0x80 other than ESC.
Key ascii_key(uint8_t byte) {
  switch (byte) {
    case 0x00:
      return extended_key(3);  // Ctrl-@, as the PC delivers it
    case 0x03:
      return break_key();
    case 0x08:
    case 0x7F:
      return char_key(8);
    case 0x0A:
    case 0x0D:
      return char_key(13);
    default:
      return char_key(byte);
  }
}

// A UTF-8 character at the front of `bytes` (first byte 0x80 or above): its PC code, refused,
// or nothing while it is unfinished and more bytes may follow. `used` gets the bytes taken.
Decoded utf8_character(std::string_view bytes, bool more_bytes_may_follow, size_t& used) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  Decoded refused{Decoded::Kind::kRefused, {}};
  uint8_t lead = byte(0);
  size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  char32_t code_point = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
  used = 1;
  if (lead < 0xC2 || lead > 0xF4) return refused;  // stray continuation, overlong or too large
  for (size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) {
      if (more_bytes_may_follow) return Decoded{};
      used = i;
      return refused;
    }
    if ((byte(i) & 0xC0) != 0x80) {
      used = i;
      return refused;
    }
    code_point = code_point << 6 | (byte(i) & 0x3F);
  }
  used = length;
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code_point < kSmallest[length] || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return refused;
  }
  std::optional<uint8_t> code = unicode_to_cp437(code_point);
  if (!code || *code < 0x80) return Decoded{Decoded::Kind::kRefused, {}, code_point};
  return key_result(char_key(*code));
}

// A character typed as the byte `byte` (0x80 or above) of the 8-bit `set`: its PC code, or
// refused.
Decoded eight_bit_character(CharacterSet set, uint8_t byte) {
  std::optional<uint8_t> code = unicode_to_cp437(typed_in_set(set, byte));
  if (!code || *code < 0x80) return Decoded{Decoded::Kind::kRefused, {}};
  return key_result(char_key(*code));
}

// Whether `byte` continues a sequence introduced by ESC `introducer` ('[' or 'O') before its
// final byte.
bool continues_sequence(char introducer, char byte) {
  if (introducer == 'O') return byte >= '0' && byte <= '9';
  return byte >= 0x20 && byte <= 0x3F;
}

bool is_final_byte(char byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

// Drops the bytes of an over-long sequence as they come, up to and with its final byte. A byte
// that cannot belong to it ends it and stays.
void drop_rest_of_sequence(KeyDecoder& decoder) {
  std::string& pending = decoder.pending;
  size_t used = 0;
  while (used < pending.size() && continues_sequence(decoder.dropping_rest_of, pending[used])) {
    ++used;
  }
  if (used < pending.size()) {
    if (is_final_byte(pending[used])) ++used;
    decoder.dropping_rest_of = 0;
  }
  pending.erase(0, used);
}

// An unfinished sequence of kMaxSequence bytes fills the pending bytes: they go, and the rest
// of the sequence goes as it comes.
void start_dropping(KeyDecoder& decoder) {
  const std::string& pending = decoder.pending;
  decoder.dropping_rest_of = pending[1] == kEsc ? pending[2] : pending[1];
  decoder.pending.clear();
}

}  // namespace

bool awaits_more_bytes(const KeyDecoder& decoder) {
  return !decoder.pending.empty() || decoder.dropping_rest_of != 0;
}

void feed(KeyDecoder& decoder, std::string_view bytes) {
  decoder.pending.append(bytes);
}

Decoded next_key(KeyDecoder& decoder, bool more_bytes_may_follow) {
  std::string& pending = decoder.pending;
  if (decoder.dropping_rest_of != 0) {
    drop_rest_of_sequence(decoder);
    if (!more_bytes_may_follow) decoder.dropping_rest_of = 0;  // the rest is not coming
  }
  while (!pending.empty()) {
    uint8_t first = static_cast<uint8_t>(pending[0]);
    if (first >= 0x80 && decoder.character_set != CharacterSet::kUtf8) {
      pending.erase(0, 1);
      return eight_bit_character(decoder.character_set, first);
    }
    if (first >= 0x80) {
      size_t used = 0;
      Decoded result = utf8_character(pending, more_bytes_may_follow, used);
      if (result.kind != Decoded::Kind::kNothing) pending.erase(0, used);
      return result;
    }
    if (first != kEsc) {
      pending.erase(0, 1);
      return key_result(ascii_key(first));
    }
    EscapeMatch match = escape_sequence(pending);
    if (match.kind == EscapeMatch::Kind::kIncomplete && pending.size() >= kMaxSequence) {
      start_dropping(decoder);
      if (more_bytes_may_follow) return Decoded{};
      decoder.dropping_rest_of = 0;
      continue;
    }
    if (match.kind != EscapeMatch::Kind::kNone && match.length > kMaxSequence) {
      match.kind = EscapeMatch::Kind::kUnknown;  // over-long: dropped whole
    }
    switch (match.kind) {
      case EscapeMatch::Kind::kIncomplete:
        if (more_bytes_may_follow) return Decoded{};
        pending.erase(0, 1);
        return key_result(char_key(27));
      case EscapeMatch::Kind::kNone:
        pending.erase(0, 1);
        return key_result(char_key(27));
      case EscapeMatch::Kind::kUnknown:
        pending.erase(0, match.length);
        break;
      case EscapeMatch::Kind::kKey:
        pending.erase(0, match.length);
        return key_result(match.key);
    }
  }
  return Decoded{};
}

}  // namespace console
