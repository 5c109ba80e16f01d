// SPDX-License-Identifier: MIT
#include "manager/operations/cp437_text.h"

#include <array>
#include <cstdint>
#include <optional>

#include "console/cp437.h"

namespace manager {

namespace {

// Converts text between PC-character-set bytes and UTF-8 in both directions, and folds letter case
// within the PC set. On the way out, each byte outside printable ASCII is looked up in a table of
// UTF-8 strings built on first use. On the way in, characters are decoded and validated one at a
// time, and the first that cannot be converted ends the work with a message.
void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | code_point >> 6);
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | code_point >> 12);
    out += static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code_point >> 18);
    out += static_cast<char>(0x80 | (code_point >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

// The code point at `at` (moved past it); empty for bytes that are no well-formed UTF-8.
std::optional<char32_t> next_code_point(std::string_view text, size_t& at) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  if (lead < 0xC2 || lead > 0xF4) return std::nullopt;  // stray continuation, overlong, too large
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  // A character cut off by the end of the text is refused before its missing bytes are read.
  if (at + length > text.size()) return std::nullopt;
  // Keeps the payload bits of the lead byte; each later byte adds six. E2 98 83 gives 2, then
  // 0x98, then 0x2603.
  char32_t code_point = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    code_point = code_point << 6 | (byte(at + i) & 0x3F);
  }
  // Indexed by length, this refuses overlong forms that the lead byte alone does not show: E0 80
  // 80 decodes to 0, below 0x800.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code_point < kSmallest[length] || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return std::nullopt;
  }
  // Moved only on success, so a refused sequence leaves `at` on its lead byte.
  at += length;
  return code_point;
}

}  // namespace

void append_cp437_as_utf8(std::string& out, std::string_view bytes) {
  // The UTF-8 of every code, worked out once.
  static const std::array<std::string, 256> kUtf8 = [] {
    std::array<std::string, 256> table;
    for (int code = 0; code < 256; ++code) {
      const auto byte = static_cast<uint8_t>(code);
      append_utf8(table[static_cast<size_t>(code)],
                  is_control_code(byte) ? byte : console::cp437_to_unicode(byte));
    }
    return table;
  }();
  for (char c : bytes) {
    // A plain char may be signed, so the cast keeps codes from 128 up from becoming negative
    // indexes.
    const auto code = static_cast<uint8_t>(c);
    if (code >= 32 && code < 127) {
      out += c;
    } else {
      out += kUtf8[code];
    }
  }
}

std::string cp437_to_utf8(std::string_view bytes) {
  std::string out;
  // A lower bound only: a code from 128 up takes more than one byte in UTF-8.
  out.reserve(bytes.size());
  append_cp437_as_utf8(out, bytes);
  return out;
}

bool utf8_to_cp437(std::string_view utf8, std::string* bytes, std::string* problem) {
  // After a failure *bytes still holds the characters converted before the bad one.
  bytes->clear();
  size_t at = 0;
  while (at < utf8.size()) {
    if (static_cast<uint8_t>(utf8[at]) < 0x80) {  // ASCII stands for itself
      *bytes += utf8[at++];
      continue;
    }
    // Kept because next_code_point moves `at`, and the message below quotes the whole character.
    const size_t start = at;
    const std::optional<char32_t> code_point = next_code_point(utf8, at);
    if (!code_point) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      const auto byte = static_cast<uint8_t>(utf8[start]);
      *problem = std::string("is not UTF-8 (a byte \\x") + kHex[byte >> 4] + kHex[byte & 15] + ")";
      return false;
    }
    const std::optional<uint8_t> code = console::unicode_to_cp437(*code_point);
    if (!code) {
      *problem = "holds '" + std::string(utf8.substr(start, at - start)) +
                 "', a character without a PC form";
      return false;
    }
    *bytes += static_cast<char>(*code);
  }
  return true;
}

}  // namespace manager

namespace manager {

unsigned char folded_case(unsigned char code) {
  if (code >= 'a' && code <= 'z') return static_cast<unsigned char>(code - 'a' + 'A');
  // The small letters of the PC character set whose capitals it holds too, and those capitals.
  switch (code) {
    case 0x81:  // ü
      return 0x9A;
    case 0x82:  // é
      return 0x90;
    case 0x84:  // ä
      return 0x8E;
    case 0x86:  // å
      return 0x8F;
    case 0x87:  // ç
      return 0x80;
    case 0x91:  // æ
      return 0x92;
    case 0x94:  // ö
      return 0x99;
    case 0xA4:  // ñ
      return 0xA5;
    // Capitals come back unchanged, so folding a folded code changes nothing.
    default:
      return code;
  }
}

}  // namespace manager
