// SPDX-License-Identifier: MIT
#pragma once
// The command line of a screen program that takes no arguments of its own (VESPRANO, TORVALK):
// "--help" and "--version" are answered on standard output, and anything else is refused with one
// line on standard error, all before the terminal is touched, so that a mistyped start never
// takes over the screen.

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace program {

// Answers the command line `arguments` (the words after the program's name) of the program
// `name` (lower case):
// - no arguments, or "--" alone: nothing is written and the result is empty (start the program);
// - "--help" or "-h": `help` is written to `output`, result 0;
// - "--version": "NAME VERSION" and a line end are written to `output`, result 0;
// - any other option, an option given a value, or any operand (also after "--"): one line naming
//   the word and pointing to --help is written to `errors`, nothing to `output`, result 2.
// Long options may be shortened while they stay unambiguous ("--vers"). When several options are
// given, the first decides, unless a later word is refused.
std::optional<int> answer_help_and_version(std::string_view name, std::string_view help,
                                           const std::vector<std::string>& arguments,
                                           std::ostream& output, std::ostream& errors);

}  // namespace program
