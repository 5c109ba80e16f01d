// SPDX-License-Identifier: MIT
#pragma once
// The Alt forms of the function keys typed as Esc and then the function key, for terminals that
// keep the Alt forms for themselves (the Linux console switches consoles with Alt-F1..F6, desktops
// take others). Only where a lone Esc means nothing of its own, at the programs' menus:
//
//     console::EscPrefix prefix;   // lives as long as the menu waits for its choice
//     const std::string key = console::poll_key_with_esc_prefix(c, prefix, kAltForms);
//
// gives Alt-F10 (0, 113) for Esc followed within 2 seconds by F10 when kAltForms holds
// scan::kAltF10. Any other key after Esc, or a function key later than that, is itself: Esc, F1
// is Esc and then F1. The field editor and the line reader, where Esc means something, read keys
// the plain way.

#include <cstdint>
#include <span>
#include <string>

#include "console/console.h"

namespace console {

// How long after Esc a function key still takes its Alt form: a person's pace.
constexpr int64_t kEscPrefixMilliseconds = 2000;

// What the prefix remembers between two keys of one menu.
struct EscPrefix {
  bool after_esc = false;  // the key before was Esc
  int64_t esc_at = 0;      // when it came (the terminal's clock)
};

// poll_key through the prefix: a function key F1-F10 that comes within kEscPrefixMilliseconds of
// an Esc, and whose Alt form is one of `alt_forms` (the scan codes that mean something at this
// menu), comes as that Alt form; every key, Esc included, is otherwise given as poll_key gives it.
std::string poll_key_with_esc_prefix(Console& console, EscPrefix& prefix,
                                     std::span<const uint8_t> alt_forms);

}  // namespace console
