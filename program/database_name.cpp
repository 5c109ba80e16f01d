// SPDX-License-Identifier: MIT
#include "program/database_name.h"

#include <optional>

#include "database/formats.h"
#include "errors/failure.h"
#include "files/dos_names.h"

namespace program {

namespace {

// The extension of a kind of database file: "HDR", "DTA" or "INX".
std::string_view extension_of(DatabaseFile kind) {
  // Text is checked once, in database_name_of, and split into drive and base; file names are then
  // built from these two parts without another check.
  switch (kind) {
    case DatabaseFile::kHeader:
      // The constant begins with a point, which a FileName's extension goes without: ".HDR" gives
      // "HDR".
      return database::kHeaderExtension.substr(1);
    case DatabaseFile::kData:
      return database::kDataExtension.substr(1);
    case DatabaseFile::kIndex:
      return database::kIndexExtension.substr(1);
  }
  return "";
}

}  // namespace

std::string DatabaseName::text() const {
  return std::string(1, drive) + ":" + base;
}

files::FileName DatabaseName::file(DatabaseFile kind) const {
  files::FileName name;
  name.drive = drive;
  name.base = base;
  name.extension = std::string(extension_of(kind));
  return name;
}

std::string DatabaseName::file(std::string_view extension) const {
  return text() + "." + std::string(extension);
}

// Looks at the second character alone; which drives are accepted is decided in database_name_of.
bool has_drive_prefix(std::string_view text) {
  return text.size() >= 2 && text[1] == ':';
}

std::string_view without_drive(std::string_view text) {
  return has_drive_prefix(text) ? text.substr(2) : text;
}

DatabaseName database_name_of(std::string_view text, char drive) {
  DatabaseName name;
  name.drive = drive;
  if (has_drive_prefix(text)) {
    // Only 'a' and 'b' are folded, so "b:MAIL" gives drive 'B' and leaves "MAIL"; any other
    // character is kept and refused below.
    name.drive =
        static_cast<char>(text[0] == 'a' || text[0] == 'b' ? text[0] - 'a' + 'A' : text[0]);
    text.remove_prefix(2);
  }
  const std::optional<files::DosName> dos = files::split_dos_name(text);
  // The length is that of the text after the prefix. The search for a point refuses "MAIL." even
  // if its extension comes out empty.
  if ((name.drive != 'A' && name.drive != 'B') || text.size() > 8 || !dos ||
      !dos->extension.empty() || text.find('.') != std::string_view::npos) {
    errors::raise_error(errors::kBadFileNumber);
  }
  name.base = dos->base;
  return name;
}

}  // namespace program
