// SPDX-License-Identifier: MIT
#include "manager/operations/creating.h"

#include <cerrno>
#include <optional>

#include "database/formats.h"
#include "errors/failure.h"
#include "files/errors.h"
#include "files/file_handle.h"
#include "manager/operations/appending.h"
#include "manager/operations/database_files.h"
#include "manager/operations/steps.h"

namespace manager {

namespace {

// Whether the file at `place` is missing, empty or an end marker alone: what a create that was
// stopped before it wrote the header leaves. It holds no record.
bool missing_or_left_by_create(program::Runtime& rt, const files::FilePlace& place, bool data) {
  if (!place.exists) return true;
  const std::string bytes = read_whole_file(rt, place, data ? step::kReadData : step::kReadIndex);
  if (bytes.empty()) return true;
  if (bytes[0] != database::kEndMarkerChar) return false;
  const std::string_view blanks = std::string_view(bytes).substr(1, bytes.size() - (data ? 2 : 1));
  return (!data || (bytes.size() >= 2 && bytes.back() == '\r')) &&
         blanks.find_first_not_of(' ') == std::string_view::npos;
}

// Takes away the files of a create that failed. Under the create's lock no other program made
// any of them, so a header or index there is the create's own, renamed into place before the
// failure. The header goes first and its removal is made durable before the others go: a power
// loss never leaves a header without the files behind it. When a removal or a sync fails the
// files behind it stay, and with its header the database is whole.
void take_back_new_database(files::FileSystem& fs, const files::FilePlace& header,
                            const files::FilePlace& index, const files::FilePlace& data) {
  const int status = fs.remove(header.folder, header.name);
  if ((status != 0 && status != ENOENT) || fs.sync_folder(header.folder) != 0) return;
  for (const files::FilePlace* place : {&index, &data}) {
    if (const int gone = fs.remove(place->folder, place->name); gone != 0 && gone != ENOENT) {
      return;
    }
  }
  fs.sync_folder(data.folder);
}

}  // namespace

void create_database(program::Runtime& rt, const DatabaseName& name,
                     const std::vector<NewField>& fields, files::LockWait wait,
                     const FirstRecords* first) {
  const std::vector<std::string> problems = field_list_problems(fields);
  if (!problems.empty()) {
    std::string message;
    for (const std::string& problem : problems) message += (message.empty() ? "" : "\n") + problem;
    throw Refusal{message};
  }
  const files::FilePlace header_place = database_file(rt, name, program::DatabaseFile::kHeader);
  const files::FilePlace data_place = database_file(rt, name, program::DatabaseFile::kData);
  const files::FilePlace index_place = database_file(rt, name, program::DatabaseFile::kIndex);
  // Files that a stopped create left behind are made again; anything else is in the way.
  if (header_place.exists || !missing_or_left_by_create(rt, data_place, true) ||
      !missing_or_left_by_create(rt, index_place, false)) {
    throw Refusal{shown(name) + " already exists"};
  }
  // The data file is opened to be written where it stands; the others are renamed into place.
  refuse_if_linked(rt, name, program::DatabaseFile::kData);
  const database::FieldList list = new_field_list(fields);
  // The data file is made empty and locked first, so that no other program opens the database
  // while it is made; then the data file gets its end marker in place, under the lock. Whoever
  // made a file of it in the meantime has it: refused, and the file is left to them.
  DatabaseLock lock(rt);
  program::run_step(rt, step::kWriteNewData, [&] {
    files::FileHandle data(*rt.files.fs);
    data.open(data_place, files::OpenHow::kReadWrite);
  });
  lock_database(name, files::LockKind::kExclusive, wait, &lock);
  // The end marker goes in through the handle that holds the lock (-1, refused by the file
  // system, when the data file went away before it could be locked).
  const auto lock_handle = [&] {
    const std::optional<files::OpenFile>& file = rt.files.table[DatabaseLock::kLockFile];
    return file ? file->handle : -1;
  };
  const uint64_t length = program::run_step(rt, step::kWriteNewData, [&] {
    uint64_t size = 0;
    files::check_disk(rt.files.fs->size(lock_handle(), &size));
    return size;
  });
  if (database_file(rt, name, program::DatabaseFile::kHeader).exists ||
      (length != 0 && !missing_or_left_by_create(
                          rt, database_file(rt, name, program::DatabaseFile::kData), true)) ||
      !missing_or_left_by_create(rt, database_file(rt, name, program::DatabaseFile::kIndex),
                                 false)) {
    throw Refusal{shown(name) + " already exists"};
  }
  // The header comes last: a database is listed only once its other files are there.
  program::undo_on_failure(
      [&] {
        program::run_step(rt, step::kWriteNewData, [&] {
          const std::string marker = database::data_end_marker(list.data_length);
          files::check_disk(rt.files.fs->write(lock_handle(), 0, marker));
          // The end marker of a stopped create of other widths may be longer.
          if (length > marker.size()) {
            files::check_disk(rt.files.fs->set_size(lock_handle(), marker.size()));
          }
          files::check_disk(rt.files.fs->sync(lock_handle()));
        });
        write_file_durably(rt, index_place, database::index_end_marker(list.index_length));
        write_file_durably(rt, header_place, database::header_file_text(list));
        // The first records are appended to the empty database as an import appends them: a
        // stop before the header leaves files that a create makes again, one after it the
        // database empty or with all of them.
        if (first != nullptr) {
          const size_t entries = first->index.size() - static_cast<size_t>(list.index_length);
          append_records(rt, list, data_place, index_place, 1, first->data,
                         std::string_view(first->index).substr(0, entries));
        }
      },
      // The failure is reported; a database half made is taken away again.
      [&] { take_back_new_database(*rt.files.fs, header_place, index_place, data_place); });
}

}  // namespace manager
