#pragma once
// Database names as the programs take them: MAIL or B:MAIL on drive B, A:MAIL on drive A.

#include <string>
#include <string_view>

#include "program/database_name.h"

namespace manager {

constexpr int kLongestDatabaseName = 8;

using program::DatabaseName;

// Takes an optional drive prefix "A:" or "B:" (either case; drive B without one) and a base name
// of 1 to 8 characters that a DOS name can hold, without a point. False with *problem set
// otherwise.
bool parse_database_name(std::string_view text, DatabaseName* name, std::string* problem);

}  // namespace manager
