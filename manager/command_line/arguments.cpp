// SPDX-License-Identifier: MIT
// What the commands take from their operands: databases on the drives, files to read.

#include <cstring>
#include <istream>
#include <iterator>

#include "files/drives.h"
#include "manager/command_line/command_line.h"
#include "manager/operations/cp437_text.h"
#include "manager/operations/database_files.h"
#include "manager/operations/plain_files.h"

namespace manager {

// Turns operands into checked database names and input text, throwing a Refusal when one cannot be
// used. database_argument converts, parses and then has check_drive test the folder, whose path
// folder_shown makes recognisable as a path in the message.
std::string folder_shown(const std::string& folder) {
  if (folder.empty() || folder[0] == '/' || folder.rfind("./", 0) == 0 ||
      folder.rfind("../", 0) == 0) {
    return folder;
  }
  // A plain relative folder such as data/b is shown as ./data/b.
  return "./" + folder;
}

void check_drive(Command& command, char drive) {
  const std::string folder = files::drive_folder(command.rt.files.drives, drive);
  files::FileKind kind = files::FileKind::kMissing;
  const int status = command.rt.files.fs->kind(folder, &kind);
  // A nonzero status means the query itself failed, so kind says nothing and the system's error
  // text is used instead.
  if (status != 0 || kind != files::FileKind::kFolder) {
    const std::string letter(1, drive);
    throw Refusal{"drive " + letter + " (" + folder_shown(folder) + ") " +
                  (status != 0 ? std::string("cannot be used: ") + std::strerror(status)
                   : kind == files::FileKind::kMissing ? "does not exist"
                                                       : "is no folder") +
                  "; set DRIVE_" + letter + " or create it"};
  }
}

DatabaseName database_argument(Command& command, const std::string& text) {
  std::string typed;
  std::string problem;
  if (!utf8_to_cp437(text, &typed, &problem)) throw Refusal{"the database name " + problem};
  DatabaseName name;
  if (!parse_database_name(typed, &name, &problem)) throw Refusal{problem};
  check_drive(command, name.drive);
  // Set only after every check has passed; failure_text puts it before its message.
  command.subject = shown(name);
  return name;
}

std::string input_argument(Command& command, const std::string& path) {
  std::string text;
  if (path == "-") {
    text.assign(std::istreambuf_iterator<char>(command.in), std::istreambuf_iterator<char>());
    // Only bad() counts, as reaching the end is normal; empty input gives an empty text.
    if (command.in.bad()) throw Refusal{"standard input: read error"};
  } else if (const int status = read_path(*command.rt.files.fs, path, &text); status != 0) {
    throw Refusal{path + ": " + std::strerror(status)};
  }
  return text;
}

}  // namespace manager
