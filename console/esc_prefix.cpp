// SPDX-License-Identifier: MIT
// Esc and then a function key as the key's Alt form, at the menus.

#include "console/esc_prefix.h"

#include <algorithm>

#include "console/keys.h"

namespace console {

namespace {

constexpr char kEsc = 27;
// F1-F10 are scan codes 59-68, their Alt forms 104-113.
constexpr uint8_t kAltOffset = scan::kAltF1 - scan::kF1;

}  // namespace

std::string poll_key_with_esc_prefix(Console& console, EscPrefix& prefix,
                                     std::span<const uint8_t> alt_forms) {
  std::string key = poll_key(console);
  const int64_t now = console.terminal->milliseconds_now();
  const bool soon_after_esc = prefix.after_esc && now - prefix.esc_at <= kEscPrefixMilliseconds;
  prefix.after_esc = key.size() == 1 && key[0] == kEsc;
  if (prefix.after_esc) prefix.esc_at = now;
  if (!soon_after_esc || key.size() != 2) return key;
  const auto scan_code = static_cast<uint8_t>(key[1]);
  if (scan_code < scan::kF1 || scan_code > scan::kF10) return key;
  const auto alt = static_cast<uint8_t>(scan_code + kAltOffset);
  if (std::find(alt_forms.begin(), alt_forms.end(), alt) == alt_forms.end()) return key;
  key[1] = static_cast<char>(alt);
  return key;
}

}  // namespace console
