// SPDX-License-Identifier: MIT
#include "manager/operations/counted.h"

namespace manager {

// Writes a number with the word that agrees with it: exactly 1 takes the singular, while 0, 2 and
// -1 take the plural.
std::string counted(long long number, std::string_view one, std::string_view several) {
  return std::to_string(number) + " " + std::string(number == 1 ? one : several);
}

std::string records_counted(long long number) {
  return counted(number, "record", "records");
}

std::string fields_counted(long long number) {
  return counted(number, "field", "fields");
}

}  // namespace manager
