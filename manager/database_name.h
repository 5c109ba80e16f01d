#pragma once
// Database names as the programs take them: MAIL or B:MAIL on drive B, A:MAIL on drive A.

#include <string>
#include <string_view>

namespace manager {

constexpr int kLongestDatabaseName = 8;

struct DatabaseName {
  char drive = 'B';  // 'A' or 'B'
  std::string base;  // 1-8 characters of a DOS base name, as typed
  // "B:MAIL", in the PC character set as the file names hold it (and the screens show it).
  std::string text() const;
  // The name of one of its files for the file services: "B:MAIL.HDR" for "HDR".
  std::string file(std::string_view extension) const;
  // The same in UTF-8, for messages outside the screen.
  std::string shown() const;
  std::string shown_file(std::string_view extension) const;
};

// Takes a name typed in the PC character set (on the screen, or converted from a command line's
// UTF-8): an optional drive prefix "A:" or "B:" (either case; drive B without one) and a base name
// of 1 to 8 characters that a DOS name can hold, without a point. False with *problem set
// otherwise.
bool parse_database_name(std::string_view text, DatabaseName* name, std::string* problem);

}  // namespace manager
