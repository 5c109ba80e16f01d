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

// Whether `bytes`, a data file (`data`) or an index, are empty or an end marker alone: what a
// create that was stopped before it wrote the header leaves. It holds no record.
bool left_by_create(const std::string& bytes, bool data) {
  if (bytes.empty()) return true;
  if (bytes[0] != database::kEndMarkerChar) return false;
  const std::string_view blanks = std::string_view(bytes).substr(1, bytes.size() - (data ? 2 : 1));
  return (!data || (bytes.size() >= 2 && bytes.back() == '\r')) &&
         blanks.find_first_not_of(' ') == std::string_view::npos;
}

// The same for the file at `place`, or none there.
bool missing_or_left_by_create(program::Runtime& rt, const files::FilePlace& place, bool data) {
  if (!place.exists) return true;
  return left_by_create(read_whole_file(rt, place, data ? step::kReadData : step::kReadIndex),
                        data);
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
  const program::DatabasePlaces places = program::run_step(
      rt, step::kFindFile, [&] { return program::locate_database(rt.files, name); });
  const files::FilePlace& header_place = places.header;
  const files::FilePlace& data_place = places.data;
  const files::FilePlace& index_place = places.index;
  // Files that a stopped create left behind are made again; anything else is in the way.
  if (header_place.exists || !missing_or_left_by_create(rt, data_place, true) ||
      !missing_or_left_by_create(rt, index_place, false)) {
    throw Refusal{shown(name) + " already exists"};
  }
  const database::FieldList list = new_field_list(fields);
  // The data file is opened once (made empty where it is missing, refused where it is a link) and
  // locked there first, so that no other program opens the database while it is made; then the
  // data file gets its end marker in place, through that handle. Whoever made a file of it in the
  // meantime has it: refused, and the file is left to them.
  DatabaseLock lock(rt);
  lock_database(name, files::LockKind::kExclusive, wait, &lock, true, &places);
  const auto lock_handle = [&] {
    const std::optional<files::OpenFile>& file = rt.files.table[lock.data_file];
    return file ? file->handle : -1;
  };
  const std::string data_now = read_data(lock, step::kWriteNewData);
  const uint64_t length = data_now.size();
  if (database_file(rt, name, program::DatabaseFile::kHeader).exists ||
      (length != 0 && !left_by_create(data_now, true)) ||
      !missing_or_left_by_create(rt, database_file(rt, name, program::DatabaseFile::kIndex),
                                 false)) {
    throw Refusal{shown(name) + " already exists"};
  }
  begin_writes(lock);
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
          // The index just made is opened once beside the held data file, to be written.
          lock.places.index = index_place;
          lock.places.index.exists = true;
          open_index(lock, true);
          append_records(lock, list, 1, first->data,
                         std::string_view(first->index).substr(0, entries));
        }
      },
      // The failure is reported; a database half made is taken away again.
      [&] { take_back_new_database(*rt.files.fs, header_place, index_place, data_place); });
}

}  // namespace manager
