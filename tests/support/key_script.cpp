// SPDX-License-Identifier: MIT
#include "tests/support/key_script.h"

#include <array>
#include <charconv>
#include <utility>

namespace testing_support {

using console::break_key;
using console::char_key;
using console::extended_key;
using console::Key;
namespace scan = console::scan;

namespace {

// Names of keys with one fixed code.
struct NamedKey {
  std::string_view name;
  Key key;
};

const std::array<NamedKey, 20> kNamedKeys = {{
    {"Enter", char_key(13)},
    {"Esc", char_key(27)},
    {"Tab", char_key(9)},
    {"Backspace", char_key(8)},
    {"Home", extended_key(scan::kHome)},
    {"End", extended_key(scan::kEnd)},
    {"Up", extended_key(scan::kUp)},
    {"Down", extended_key(scan::kDown)},
    {"Left", extended_key(scan::kLeft)},
    {"Right", extended_key(scan::kRight)},
    {"PageUp", extended_key(scan::kPageUp)},
    {"PageDown", extended_key(scan::kPageDown)},
    {"Ins", extended_key(scan::kIns)},
    {"Del", extended_key(scan::kDel)},
    {"Ctrl-Left", extended_key(scan::kCtrlLeft)},
    {"Ctrl-Right", extended_key(scan::kCtrlRight)},
    {"Ctrl-Home", extended_key(scan::kCtrlHome)},
    {"Ctrl-End", extended_key(scan::kCtrlEnd)},
    {"Ctrl-Break", break_key()},
    {"Ctrl-C", char_key(3)},
}};

// The function key number 1-10 in "F<n>" (after any prefix), or 0.
int function_key_number(std::string_view name) {
  // Two or three characters cover "F1" to "F10"; the size check comes first, so an empty name is
  // never indexed.
  if (name.size() < 2 || name.size() > 3 || name[0] != 'F') return 0;
  int number = 0;
  auto [end, error] = std::from_chars(name.data() + 1, name.data() + name.size(), number);
  // Digits must fill the rest of the name: from_chars stops before the x of "F1x", which is
  // refused. So is a leading zero, or "F01" would be a second name of F1. "F-1" parses as -1 and
  // fails the range check below.
  if (error != std::errc() || end != name.data() + name.size() || name[1] == '0') return 0;
  return number >= 1 && number <= 10 ? number : 0;
}

}  // namespace

std::optional<Key> key_named(std::string_view name) {
  for (const NamedKey& named : kNamedKeys) {
    if (named.name == name) return named.key;
  }
  // The empty prefix fits every name, but "Alt-F1" does not begin with F, so the loop goes on to
  // its own family.
  const std::pair<std::string_view, uint8_t> function_families[] = {
      {"", scan::kF1}, {"Alt-", scan::kAltF1}, {"Shift-", scan::kShiftF1}};
  for (const auto& [prefix, first_scan] : function_families) {
    if (!name.starts_with(prefix)) continue;
    int number = function_key_number(name.substr(prefix.size()));
    // Relies on the ten codes of a family being consecutive: "Alt-F3" gives scan::kAltF1 + 2.
    if (number != 0) return extended_key(static_cast<uint8_t>(first_scan + number - 1));
  }
  constexpr std::string_view kCtrl = "Ctrl-";
  if (name.size() == kCtrl.size() + 1 && name.starts_with(kCtrl)) {
    char letter = name.back();
    // A gives 1 and Z gives 26. A lower-case letter makes no key name, so keys() types "Ctrl-a" as
    // six characters.
    if (letter >= 'A' && letter <= 'Z') return char_key(static_cast<uint8_t>(letter - 'A' + 1));
  }
  return std::nullopt;
}

std::vector<Key> keys(std::initializer_list<std::string_view> words) {
  std::vector<Key> result;
  for (std::string_view word : words) {
    // A misspelled key name raises no error: "PgUp" becomes four character keys. An empty word
    // adds nothing.
    if (std::optional<Key> key = key_named(word)) {
      result.push_back(*key);
    } else {
      std::vector<Key> text = typed(word);
      result.insert(result.end(), text.begin(), text.end());
    }
  }
  return result;
}

std::vector<Key> typed(std::string_view text) {
  std::vector<Key> result;
  result.reserve(text.size());
  // The cast gives CP437 bytes above 127 their values 128 to 255 even where char is signed.
  for (char c : text) result.push_back(char_key(static_cast<uint8_t>(c)));
  return result;
}

}  // namespace testing_support
