// SPDX-License-Identifier: MIT
#pragma once
// Counts said in words that agree with the number: "1 record", "2 records", "0 records".

#include <string>
#include <string_view>

namespace manager {

// The number and the word for one thing or for several: counted(1, "record", "records") is
// "1 record"; counted(2, ...) "2 records".
std::string counted(long long number, std::string_view one, std::string_view several);

// The same for the words the manager counts most: "1 record", "3 fields".
std::string records_counted(long long number);
std::string fields_counted(long long number);

}  // namespace manager
