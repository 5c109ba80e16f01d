// SPDX-License-Identifier: MIT
#pragma once
// A database as the programs name it: a drive and a checked base name, whose three files are
// reached without building a name text and parsing it apart again.

#include <string>
#include <string_view>

#include "files/drives.h"

namespace program {

enum class DatabaseFile { kHeader, kData, kIndex };

struct DatabaseName {
  char drive = 'B';  // 'A' or 'B'
  std::string base;  // 1-8 characters of a DOS base name, as typed

  // "B:MAIL"
  std::string text() const;
  // One of its files for the file services: drive, base and "HDR", "DTA" or "INX".
  files::FileName file(DatabaseFile kind) const;
  // The name of one of its files as text, for messages: "B:MAIL.HDR" for "HDR".
  std::string file(std::string_view extension) const;
};

// Whether `text` begins with a drive prefix: a letter and ":".
bool has_drive_prefix(std::string_view text);
// `text` without its drive prefix, if it has one.
std::string_view without_drive(std::string_view text);

// The database a shared variable or a typed name holds: an optional drive prefix ("A:" or "B:",
// either case; `drive` without one) and a base name of 1 to 8 characters that a DOS name can hold,
// without a point. kBadFileNumber otherwise, as for any file name that is none.
DatabaseName database_name_of(std::string_view text, char drive = 'B');

}  // namespace program
