// SPDX-License-Identifier: MIT
#pragma once
// Key scripts for the tests: the keys a test types, by name or as text.

#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "console/keys.h"

namespace testing_support {

// The key a readable name stands for: "F1".."F10", "Alt-F1".."Alt-F10", "Shift-F1".."Shift-F10",
// "Enter", "Esc", "Tab", "Backspace", "Home", "End", "Up", "Down", "Left", "Right", "PageUp",
// "PageDown", "Ins", "Del", "Ctrl-Left", "Ctrl-Right", "Ctrl-Home", "Ctrl-End", "Ctrl-Break",
// "Ctrl-C", "Ctrl-A".."Ctrl-Z". Empty for an unknown name.
std::optional<console::Key> key_named(std::string_view name);

// A key script: each word is a key name (see key_named) or, when it is no key name, literal text
// typed character by character (CP437 bytes). Example: keys({"MAIL", "Enter", "F10", "y",
// "Enter"}).
std::vector<console::Key> keys(std::initializer_list<std::string_view> words);

// The keys that type `text` character by character, key names not looked up.
std::vector<console::Key> typed(std::string_view text);

}  // namespace testing_support
