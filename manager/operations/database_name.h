// SPDX-License-Identifier: MIT
#pragma once
// Database names as the programs take them: MAIL or B:MAIL on drive B, A:MAIL on drive A.

#include <string>
#include <string_view>

#include "program/database_name.h"

namespace manager {

constexpr int kLongestDatabaseName = 8;

using program::DatabaseName;

// The name in UTF-8 for messages outside the screen ("B:MAIL"; the file names and the screens
// hold the PC character set), and the same of one of its files ("B:MAIL.HDR" for "HDR").
std::string shown(const DatabaseName& name);
std::string shown_file(const DatabaseName& name, std::string_view extension);

// Takes a name typed in the PC character set (on the screen, or converted from a command line's
// UTF-8): an optional drive prefix "A:" or "B:" (either case; drive B without one) and a base name
// of 1 to 8 characters that a DOS name can hold, without a point. False with *problem set
// otherwise.
bool parse_database_name(std::string_view text, DatabaseName* name, std::string* problem);

}  // namespace manager
