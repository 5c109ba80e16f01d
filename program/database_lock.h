// SPDX-License-Identifier: MIT
#pragma once
// A database opened once and locked there, the same way by every program: its data file opened
// beneath the drive folder as a numbered file and checked on that handle, the lock part taken on
// it (files/lock_parts.h: a writer part for one writer, a reading part that readers share), and
// the drive's name checked, once the part is held, to name that same file still; every later
// read and write of the data file goes through that handle, or a second handle of it
// (files::open_record_on), never through the name again. The holder also marks which program it
// is, for the message of the one refused.

#include <optional>
#include <string>
#include <string_view>

#include "files/drives.h"
#include "files/file_system.h"
#include "files/open_files.h"
#include "program/database_name.h"

namespace program {

// Reading (the reading part, shared, for as long as the files are read), writing (the writer
// part, alone, for as long as the program may write them), or reading a whole session with
// writers kept out (the writer part shared).
enum class DatabaseUse { kRead, kWrite, kReadUnchanged };

// The places of a database's three files, each looked up once (the drive folder listed at most
// once): where the file is, found whatever its letter case, or where it would be made.
struct DatabasePlaces {
  files::FilePlace header;
  files::FilePlace data;
  files::FilePlace index;
};
DatabasePlaces locate_database(files::OpenFiles& files, const DatabaseName& name);

// Opens the data file at `data` (the data file of a database, located by locate_database) as file
// `number` (closed first, so a step run again opens afresh) and takes the part of `use` there.
// kRead and kReadUnchanged open it to read: kFileNotFound when there is none. kWrite opens it to be
// written, a regular file with no other name (a link or a second name is refused as the file
// services refuse it): kFileNotFound when there is none, unless `make` (an empty one is made then).
// kTry: kInUse, the file closed, when another program holds the part in the way; kWait waits. Once
// the part is held, the name is looked at again: when it names another file now (the database was
// replaced meanwhile, or the name swapped), the file is opened afresh and locked again; when it
// keeps changing, kInUse. A writer, and a program that keeps writers out, takes its holder's mark
// (`program`: "VESPRANO", "TORVALK" or "KALIDOR"; this process) once it holds its part. Disk
// trouble as the opening. Run it inside a numbered step.
files::LockOutcome open_database(files::OpenFiles& files, int number, const files::FilePlace& data,
                                 DatabaseUse use, files::LockWait wait, std::string_view program,
                                 bool make = false);

// Opens another file of a database whose data file is held (its index) at `place` as record file
// `number` with `record_length`, once, to be written (a regular file with no other name, as the
// file services refuse links) or read; then checks that the drive's name still names the file
// opened, and opens it afresh when it does not (kFileAlreadyOpen when it keeps changing). Disk
// trouble as the opening. Run it inside a numbered step.
void open_held_file(files::OpenFiles& files, int number, const files::FilePlace& place,
                    int record_length, bool to_write);

// Who holds a database's writer part, as its mark tells (files/lock_parts.h).
struct Holder {
  std::string program;  // "VESPRANO", "TORVALK", "KALIDOR"; empty when no mark tells
  long process = 0;     // its process id; 0 when no mark tells
};
// The holder of the writer part of the database whose data file is at `data`, looked at through
// file `number` (opened to read and closed again): nothing when no program holds it (or there is
// no data file). A whole-file lock of another program counts as a holder no mark names. Disk
// trouble as the opening. Run it inside a numbered step.
std::optional<Holder> database_holder(files::OpenFiles& files, int number,
                                      const files::FilePlace& data);
// The holder in words for a message: "VESPRANO, process 1234"; empty when no mark names it.
std::string holder_words(const Holder& holder);

}  // namespace program
