#pragma once
// The files of a database on a drive, read whole and written durably, through the FileSystem
// interface and inside the drive folders. Disk failures are raised as console::Failure with the
// system's error numbers; what the manager refuses to do is thrown as a Refusal.

#include <cstdint>
#include <string>
#include <string_view>

#include "database/formats.h"
#include "files/drives.h"
#include "files/file_system.h"
#include "manager/database_name.h"

namespace manager {

// Where the manager works: the file system and the drive folders.
struct Env {
  files::FileSystem* fs = nullptr;
  files::Drives drives;
};

// Thrown when an operation is refused; nothing was changed.
struct Refusal {
  std::string message;
};

// Where one file of a database lives: found whatever its letter case, or where it would be made.
files::FilePlace database_file(const Env& env, const DatabaseName& name,
                               std::string_view extension);
// The folder of the database's drive.
std::string drive_folder_of(const Env& env, const DatabaseName& name);

// The field list of a database: its header file read as the loaders read it, with 1 to 42 fields
// of widths from 1. A Refusal when the file is missing or cannot be used. The one place where the
// manager reads a header.
database::Header load_field_list(const Env& env, const DatabaseName& name);

// The whole content of the file at `path`.
std::string read_whole_file(const Env& env, const std::string& path);

// Replaces the file at `path` (in `folder`) by `bytes` so that a kill at any moment leaves the old
// file or the new one: written under a temporary name, made durable, renamed into place, the
// folder made durable. A failure before the rename removes the temporary file; the old file stays.
void write_file_durably(const Env& env, const std::string& folder, const std::string& path,
                        std::string_view bytes);

// Writes `bytes` at `offset` of the existing file at `path`, then makes the file durable.
void write_in_place(const Env& env, const std::string& path, uint64_t offset,
                    std::string_view bytes);

// Removes the file at `path`; a missing file is no failure.
void remove_file(const Env& env, const std::string& path);

}  // namespace manager
