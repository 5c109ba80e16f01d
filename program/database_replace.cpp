// SPDX-License-Identifier: MIT
#include "program/database_replace.h"

#include <cerrno>
#include <optional>
#include <string_view>

#include "errors/failure.h"
#include "files/dos_names.h"
#include "files/drives.h"
#include "files/errors.h"
#include "files/file_handle.h"

namespace program {

namespace {

constexpr std::string_view kRecordSuffix = ".REPLACING";
constexpr std::string_view kFirstLine = "replace 1\n";
constexpr std::string_view kLastLine = "end\n";
constexpr DatabaseFile kKinds[] = {DatabaseFile::kData, DatabaseFile::kIndex,
                                   DatabaseFile::kHeader};

// One change the record names: a new file renamed over a file of the database, or a file of the
// database removed.
struct RecordedChange {
  bool rename = true;
  std::string from;  // the new file (rename only)
  std::string to;    // the file of the database
};

// The file `name` of `folder`, for the whole-file helpers.
files::FilePlace place_in(const std::string& folder, const std::string& name) {
  return files::FilePlace{
      .folder = folder, .name = name, .path = folder + "/" + name, .exists = false};
}

std::string extension_of(DatabaseFile kind) {
  return DatabaseName{}.file(kind).extension;
}

std::string temporary_name(const DatabaseName& name, DatabaseFile kind) {
  return replace_record_name(name) + "." + extension_of(kind);
}

// The folder of the database's drive; kBadFileNumber for a drive that is none.
std::string folder_of(const files::OpenFiles& files, const DatabaseName& name) {
  std::string folder = files::drive_folder(files.drives, name.drive);
  if (folder.empty()) errors::raise_error(errors::kBadFileNumber);
  return folder;
}

// The kind of the database file `to` names (the base in any letter case), if it is one.
std::optional<DatabaseFile> kind_named(const DatabaseName& name, std::string_view to) {
  for (const DatabaseFile kind : kKinds) {
    if (files::equal_ignoring_case(to, name.base + "." + extension_of(kind))) return kind;
  }
  return std::nullopt;
}

std::string record_text(const std::vector<RecordedChange>& changes) {
  std::string text(kFirstLine);
  for (const RecordedChange& change : changes) {
    text += change.rename ? "rename " + change.from + " " + change.to + "\n"
                          : "remove " + change.to + "\n";
  }
  return text + std::string(kLastLine);
}

// The changes of a whole record of `name`; none when it is not whole (a replace that never
// committed) or names anything but the database's own files and new files.
std::optional<std::vector<RecordedChange>> recorded_changes(const DatabaseName& name,
                                                            std::string_view text) {
  if (!text.starts_with(kFirstLine) || !text.ends_with(kLastLine)) return std::nullopt;
  if (text.size() < kFirstLine.size() + kLastLine.size()) return std::nullopt;
  text = text.substr(kFirstLine.size(), text.size() - kFirstLine.size() - kLastLine.size());
  std::vector<RecordedChange> changes;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    RecordedChange change;
    std::string_view rest;
    if (line.starts_with("rename ")) {
      rest = line.substr(7);
      const size_t blank = rest.find(' ');
      if (blank == std::string_view::npos) return std::nullopt;
      change.from = rest.substr(0, blank);
      rest.remove_prefix(blank + 1);
    } else if (line.starts_with("remove ")) {
      change.rename = false;
      rest = line.substr(7);
    } else {
      return std::nullopt;
    }
    change.to = rest;
    const std::optional<DatabaseFile> kind = kind_named(name, change.to);
    if (!kind || (change.rename && change.from != temporary_name(name, *kind))) {
      return std::nullopt;
    }
    changes.push_back(std::move(change));
  }
  return changes;
}

// Makes the changes of a committed record, each again when a stop came after it: a rename whose
// new file is gone was made. Then the folder is synced.
void make_changes(files::FileSystem& fs, const std::string& folder,
                  const std::vector<RecordedChange>& changes) {
  for (const RecordedChange& change : changes) {
    const int status =
        change.rename ? fs.rename(folder, change.from, change.to) : fs.remove(folder, change.to);
    if (status != ENOENT) files::check_disk(status);
  }
  files::check_disk(fs.sync_folder(folder));
}

// Removes the record and makes that durable: the replace is over.
void remove_record(files::FileSystem& fs, const std::string& folder, const std::string& record) {
  files::remove_if_there(fs, place_in(folder, record));
  files::check_disk(fs.sync_folder(folder));
}

// Removes the new files of a replace of `name` and makes that durable, before the record goes:
// a record without its new files would otherwise be left, or new files without a record.
void remove_new_files(files::FileSystem& fs, const std::string& folder, const DatabaseName& name) {
  for (const DatabaseFile kind : kKinds) {
    files::remove_if_there(fs, place_in(folder, temporary_name(name, kind)));
  }
  files::check_disk(fs.sync_folder(folder));
}

// Takes away what a replace that failed before its renames made, without raising: for tidying up
// after a failure that is reported already. The record is emptied first, so that whatever stops
// this half way leaves a replace that never committed, which the next opening takes away; when
// even that fails, the record and all the new files stay for the next opening to settle.
void take_away(files::FileSystem& fs, const std::string& folder, const DatabaseName& name) {
  const std::string record = replace_record_name(name);
  int handle = -1;
  if (fs.open(folder, record, files::OpenHow::kCreateEmpty, &handle) != 0) return;
  const bool emptied = fs.sync(handle) == 0;
  if (fs.close(handle) != 0 || !emptied) return;
  (void)step_failed([&] {
    remove_new_files(fs, folder, name);
    remove_record(fs, folder, record);
  });
}

}  // namespace

std::string replace_record_name(const DatabaseName& name) {
  std::string base = name.base;
  for (char& c : base) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return base + std::string(kRecordSuffix);
}

ReplaceLeft finish_replace(files::OpenFiles& files, const DatabaseName& name) {
  files::FileSystem& fs = *files.fs;
  const std::string folder = folder_of(files, name);
  const std::string record = replace_record_name(name);
  files::FileKind kind = files::FileKind::kMissing;
  files::check_disk(fs.entry_kind(folder, record, &kind));
  if (kind != files::FileKind::kFile) return ReplaceLeft::kNone;
  std::string text;
  {
    files::FileHandle file(fs);
    file.open(place_in(folder, record), files::OpenHow::kRead);
    text = file.read_all();
    file.close();
  }
  const std::optional<std::vector<RecordedChange>> changes = recorded_changes(name, text);
  if (!changes) {
    // Never committed: the new files go, the old database stays as it was.
    remove_new_files(fs, folder, name);
    remove_record(fs, folder, record);
    return ReplaceLeft::kUndone;
  }
  make_changes(fs, folder, *changes);
  remove_record(fs, folder, record);
  return ReplaceLeft::kFinished;
}

std::string replace_left_note(const std::string& shown_name, ReplaceLeft left) {
  switch (left) {
    case ReplaceLeft::kFinished:
      return shown_name + ": an interrupted replace was finished: the new database is in place";
    case ReplaceLeft::kUndone:
      return shown_name + ": an interrupted replace was undone: the old database stays";
    case ReplaceLeft::kNone:
      break;
  }
  return "";
}

void replace_database(Runtime& rt, const DatabaseName& name,
                      const std::vector<NewDatabaseFile>& files, const ReplaceSteps& steps,
                      const std::vector<WrittenDatabaseFile>& written) {
  files::FileSystem& fs = *rt.files.fs;
  const std::string record = replace_record_name(name);
  std::string folder;
  std::vector<RecordedChange> changes;
  run_step(rt, steps.begin, [&] {
    folder = folder_of(rt.files, name);
    finish_replace(rt.files, name);  // the opening did it already; one look
    changes.clear();
    for (const DatabaseFile kind : kKinds) {
      const files::FilePlace place = files::locate_file(rt.files.drives, fs, name.file(kind));
      bool given = false;
      for (const NewDatabaseFile& file : files) given = given || file.kind == kind;
      for (const WrittenDatabaseFile& file : written) given = given || file.kind == kind;
      if (given) {
        changes.push_back({.rename = true, .from = temporary_name(name, kind), .to = place.name});
      } else if (place.exists) {
        changes.push_back({.rename = false, .from = "", .to = place.name});
      }
    }
  });
  undo_on_failure(
      [&] {
        run_step(rt, steps.begin, [&] {
          for (const DatabaseFile kind : kKinds) {
            files::remove_if_there(fs, place_in(folder, temporary_name(name, kind)));
          }
          files::FileHandle file(fs);
          file.open(place_in(folder, record), files::OpenHow::kCreateEmpty);
          file.close();
          files::check_disk(fs.sync_folder(folder));
        });
        run_step(rt, steps.write, [&] {
          for (const NewDatabaseFile& new_file : files) {
            files::FileHandle file(fs);
            file.open(place_in(folder, temporary_name(name, new_file.kind)),
                      files::OpenHow::kCreateEmpty);
            file.set_permissions(new_file.mode);
            file.write(0, new_file.bytes);
            file.sync();
            file.close();
          }
          for (const WrittenDatabaseFile& new_file : written) {
            files::FileHandle file(fs);
            file.open(place_in(folder, temporary_name(name, new_file.kind)),
                      files::OpenHow::kCreateEmpty);
            file.set_permissions(new_file.mode);
            new_file.write(file);
            file.sync();
            file.close();
          }
          files::check_disk(fs.sync_folder(folder));
        });
        run_step(rt, steps.commit, [&] {
          files::FileHandle file(fs);
          file.open(place_in(folder, record), files::OpenHow::kCreateEmpty);
          file.write(0, record_text(changes));
          file.sync();
          file.close();
        });
      },
      // The failure is reported; what the replace made goes, and the old database stays.
      [&] { take_away(fs, folder, name); });
  run_step(rt, steps.rename, [&] { make_changes(fs, folder, changes); });
  run_step(rt, steps.end, [&] { remove_record(fs, folder, record); });
}

}  // namespace program
