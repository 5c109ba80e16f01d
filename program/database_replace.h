// SPDX-License-Identifier: MIT
#pragma once
// Replacing a database under its name with one commit point, and finishing a replace that a
// stopped program left. Three files cannot be renamed at once, so a replace keeps a record beside
// the database, NAME.REPLACING (upper-case base), which no listing of databases shows:
//
//   1. the record is made empty, and the folder synced: a replace is under way;
//   2. the new files are written whole under NAME.REPLACING.HDR, .DTA and .INX, each synced, and
//      the folder synced;
//   3. the renames still to make are written into the record and synced: the commit point;
//   4. the renames are made and the folder synced;
//   5. the record is removed and the folder synced.
//
// Whoever opens the name next finishes what a stop left (finish_replace): an empty or partly
// written record is a replace that never committed, undone by removing its new files; a whole one
// is made to the end, each rename whose new file is still there made again. Until step 3 is
// durable the old database stands; after it the new one will.

#include <functional>
#include <string>
#include <vector>

#include "files/file_handle.h"
#include "files/open_files.h"
#include "program/database_name.h"
#include "program/error_trap.h"

namespace program {

// One file of the database that replaces another.
struct NewDatabaseFile {
  DatabaseFile kind = DatabaseFile::kData;
  std::string bytes;
  unsigned mode = 0644;  // its permission bits
};

// One file of the database that replaces another, written as it is made (never whole in memory):
// `write` gets it open and empty under its temporary name, in the write step, and raises a failure
// as the file services do; the replace syncs it after.
struct WrittenDatabaseFile {
  DatabaseFile kind = DatabaseFile::kData;
  unsigned mode = 0644;  // its permission bits
  std::function<void(files::FileHandle& file)> write;
};

// The numbered steps of a replace, from the program's own step table.
struct ReplaceSteps {
  int begin = 0;   // making the empty record
  int write = 0;   // writing and syncing the new files under their temporary names
  int commit = 0;  // writing and syncing the renames into the record: the commit point
  int rename = 0;  // the renames and the folder sync
  int end = 0;     // removing the record
};

// Replaces the database `name` by `files` and `written` (each kind at most once among both; a file
// of `name` whose kind is not among them is removed with the renames), in the steps above, each a
// numbered step of `steps`. The caller holds `name` alone. A failure up to and including the commit
// takes away what the replace made, so the old database stays and no temporary file is left; a
// failure after it leaves the record, and the next opening finishes the replace (finish_replace).
void replace_database(Runtime& rt, const DatabaseName& name,
                      const std::vector<NewDatabaseFile>& files, const ReplaceSteps& steps,
                      const std::vector<WrittenDatabaseFile>& written = {});

// What finish_replace found and did.
enum class ReplaceLeft {
  kNone,      // no replace of that name was under way
  kFinished,  // a committed replace was made to its end: the new database stands
  kUndone,    // a replace that never committed was taken away: the old database stands
};

// Finishes or undoes a replace of `name` that a stopped program left, so that the name holds one
// database whole; nothing but one look at the record's name when there is none. Every program
// runs it before it reads a database, under the lock that keeps writers out, and tells the user
// when it did something (replace_left_note). A record that is no file is not ours: kNone. Disk
// trouble as files::check_disk; run it inside a numbered step.
ReplaceLeft finish_replace(files::OpenFiles& files, const DatabaseName& name);

// One line for the user about what finish_replace did to the database shown as `shown_name`
// ("B:MAIL"); "" for kNone.
std::string replace_left_note(const std::string& shown_name, ReplaceLeft left);

// The name of the record of a replace of `name`, beside its files.
std::string replace_record_name(const DatabaseName& name);

}  // namespace program
