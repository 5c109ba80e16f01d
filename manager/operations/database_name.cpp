// SPDX-License-Identifier: MIT
#include "manager/operations/database_name.h"

#include <optional>

#include "files/dos_names.h"
#include "manager/operations/cp437_text.h"

namespace manager {

std::string shown(const DatabaseName& name) {
  return cp437_to_utf8(name.text());
}

std::string shown_file(const DatabaseName& name, std::string_view extension) {
  return cp437_to_utf8(name.file(extension));
}

bool parse_database_name(std::string_view text, DatabaseName* name, std::string* problem) {
  // Drive B is the default and is set at once, so `name` is changed even when the text is refused
  // later.
  name->drive = 'B';
  if (program::has_drive_prefix(text)) {
    const char letter = text[0];
    if (letter == 'A' || letter == 'a') {
      name->drive = 'A';
    } else if (letter == 'B' || letter == 'b') {
      name->drive = 'B';
    } else {
      *problem =
          "there is no drive " + cp437_to_utf8(std::string(1, letter)) + ": (only A: and B:)";
      return false;
    }
    text.remove_prefix(2);
  }
  // Tested after the prefix is gone, so "A:" alone is refused as empty.
  if (text.empty()) {
    *problem = "the database name is empty";
    return false;
  }
  // The prefix does not count: "B:TELEPHON" passes with 8 characters, "TELEPHONE" fails with 9.
  if (text.size() > static_cast<size_t>(kLongestDatabaseName)) {
    *problem = "the database name " + cp437_to_utf8(text) + " is longer than 8 characters";
    return false;
  }
  const std::optional<files::DosName> dos = files::split_dos_name(text);
  // The point is looked for in the text itself, because one typed at the end need not show up as
  // an extension.
  if (text.find('.') != std::string_view::npos || !dos || !dos->extension.empty()) {
    *problem = "the database name " + cp437_to_utf8(text) +
               " is no file name (letters, digits and a few signs, no point)";
    return false;
  }
  // The base comes from the split name, not from the typed text.
  name->base = dos->base;
  return true;
}

}  // namespace manager
