// SPDX-License-Identifier: MIT
#pragma once
// Words from outside (arguments, names, values read from files) as a message may carry them to a
// terminal: a control byte could otherwise move the cursor, clear the screen or start a
// terminal sequence on the user's standard error.

#include <string>
#include <string_view>

namespace errors {

// `text` with each control byte (0-31) and DEL (127) written as \xNN in upper-case hex
// ("a\x1B[2J" for the bytes 'a', 27, '[', '2', 'J'); every other byte, those of UTF-8
// included, as it is.
std::string printable(std::string_view text);

}  // namespace errors
