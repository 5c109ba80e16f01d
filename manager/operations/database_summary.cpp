// SPDX-License-Identifier: MIT
#include "manager/operations/database_summary.h"

#include <algorithm>

#include "database/formats.h"
#include "files/dos_names.h"
#include "files/errors.h"
#include "files/file_handle.h"
#include "files/numbers.h"
#include "manager/operations/capacity.h"
#include "manager/operations/database_files.h"
#include "manager/operations/index_building.h"
#include "manager/operations/index_state.h"
#include "manager/operations/loaded_database.h"
#include "manager/operations/steps.h"

namespace manager {

namespace {

// Gathers the figures shown for one database or for a whole drive. summarize_database loads the
// files under a shared lock and builds one list of data record numbers, from the data file when
// there is no index and from the index entries otherwise; deleted_among then looks those records
// up in the data. When the database is in use, only its fields and holder are read.
// summarize_drive calls it for each header name it finds and turns a Refusal into a "damaged" row,
// so one bad database does not end the listing.
uint64_t file_size(program::Runtime& rt, const files::FilePlace& place) {
  return program::run_step(rt, step::kFindFile, [&] {
    files::FileHandle file(*rt.files.fs);
    file.open(place, files::OpenHow::kRead);
    return file.size();
  });
}

// The deleted records among the data records `numbers` of `data`.
int deleted_among(const database::FieldList& fields, std::string_view data,
                  const std::vector<int>& numbers) {
  const auto length = static_cast<size_t>(fields.data_length);
  const auto width = static_cast<size_t>(fields.widths[0]);
  // Record numbers count from 1: with records of 50 bytes, record 3 starts at byte 100. Only field
  // 1, the first `width` bytes there, decides whether a record is deleted.
  return static_cast<int>(std::count_if(numbers.begin(), numbers.end(), [&](int number) {
    return database::is_deleted_record(
        data.substr(static_cast<size_t>(number - 1) * length, width));
  }));
}

}  // namespace

DatabaseSummary summarize_database(program::Runtime& rt, const DatabaseName& name,
                                   files::LockWait wait) {
  DatabaseSummary summary;
  summary.name = name;
  DatabaseLock lock(rt);
  try {
    lock_database(name, files::LockKind::kShared, wait, &lock);
  } catch (const Refusal& refusal) {
    // Only a lock refused because of use elsewhere gives a partial summary; any other Refusal goes
    // on to the caller.
    if (!refusal.in_use) throw;
    // The header is only ever replaced whole: it can be read while another program works.
    summary.in_use = true;
    summary.holder = database_holder_words(rt, name);
    // A Refusal from this read is thrown inside the handler, so it is not caught here and leaves
    // the function.
    summary.fields = load_field_list(lock);
    summary.most_records = most_records(summary.fields);
    return summary;
  }
  const LoadedDatabase db = load_database(lock);
  summary.fields = db.fields;
  summary.most_records = most_records(db.fields);
  summary.header_bytes = file_size(rt, lock.places.header);
  summary.data_bytes = db.data.size();
  if (db.index_place.exists) summary.index_bytes = db.index.size();
  summary.index_state =
      index_state(db.fields, db.index_place.exists, db.index, db.data, db.consistency);
  std::vector<int> numbers;
  if (!db.index_place.exists) {
    const int records = data_records_before_end_marker(db.fields, db.data);
    // A negative count means no end marker was found. The number of records is then unknown, so
    // `records` and `deleted` stay unset, while the sizes and the index state already filled in
    // are still returned.
    if (records < 0) return summary;
    for (int number = 1; number <= records; ++number) numbers.push_back(number);
  } else if (db.consistency.consistent) {
    const auto entry_length = static_cast<size_t>(db.fields.index_length);
    // end_position is the place of the end marker itself: an end_position of 4 means entries 1 to
    // 3.
    for (int position = 1; position < db.consistency.end_position; ++position) {
      numbers.push_back(files::round_to_whole(
          database::index_entry_record_number(std::string_view(db.index).substr(
              static_cast<size_t>(position - 1) * entry_length, entry_length))));
    }
  } else {
    return summary;
  }
  summary.records = static_cast<int>(numbers.size());
  summary.deleted = deleted_among(db.fields, db.data, numbers);
  return summary;
}

std::vector<DatabaseSummary> summarize_drive(program::Runtime& rt, char drive,
                                             files::LockWait wait) {
  const std::string folder = files::drive_folder(rt.files.drives, drive);
  std::vector<std::string> names;
  program::run_step(rt, step::kFindFile,
                    [&] { files::check_disk(rt.files.fs->list(folder, &names)); });
  std::vector<std::string> bases;
  for (const std::string& stored : names) {
    const std::optional<files::DosName> dos = files::stored_dos_name(stored);
    if (dos && files::equal_ignoring_case(dos->extension, "HDR")) bases.push_back(dos->base);
  }
  std::sort(bases.begin(), bases.end());
  std::vector<DatabaseSummary> summaries;
  for (const std::string& base : bases) {
    DatabaseName name;
    name.drive = drive;
    name.base = base;
    try {
      summaries.push_back(summarize_database(rt, name, wait));
    } catch (const Refusal&) {
      // A fresh summary, so nothing of the failed attempt shows: it has the name and the state, no
      // fields, and no record counts.
      DatabaseSummary damaged;
      damaged.name = name;
      damaged.index_state = "damaged";
      summaries.push_back(damaged);
    }
  }
  return summaries;
}

}  // namespace manager
