// SPDX-License-Identifier: MIT
#include "manager/operations/browse.h"

#include <algorithm>

#include "database/formats.h"
#include "files/numbers.h"
#include "manager/operations/database_files.h"
#include "manager/operations/deleting.h"
#include "manager/operations/letter_case.h"
#include "manager/operations/steps.h"

namespace manager {

namespace {

bool holds(std::string_view value, std::string_view text) {
  return std::search(value.begin(), value.end(), text.begin(), text.end(), [](char a, char b) {
           return capital_letter(a) == capital_letter(b);
         }) != value.end();
}

// Reads every record at once, for a search through them all.
void read_all(program::Runtime& rt, Browse& b) {
  if (b.all_read) return;
  const std::string data =
      program::run_step(rt, step::kBrowseSearch, [&] { return b.data->read(0, b.data->size()); });
  const auto length = static_cast<size_t>(b.fields.data_length);
  for (int position = 1; position <= b.count(); ++position) {
    const size_t at = static_cast<size_t>(b.numbers[position - 1] - 1) * length;
    // A data file cut short since the browse was opened reads as blank records.
    std::string record = at < data.size() ? data.substr(at, length) : std::string();
    record.resize(length, ' ');
    b.records[position - 1] = std::move(record);
  }
  b.all_read = true;
}

}  // namespace

std::unique_ptr<Browse> open_browse(program::Runtime& rt, const DatabaseName& name) {
  auto b = std::make_unique<Browse>();
  b->name = name;
  DatabaseLock lock(rt);
  lock_database(name, files::LockKind::kShared, files::LockWait::kTry, &lock);
  b->fields = load_field_list(rt, name);
  const files::FilePlace index_place = database_file(rt, name, program::DatabaseFile::kIndex);
  const files::FilePlace data_place = database_file(rt, name, program::DatabaseFile::kData);
  if (!data_place.exists) throw Refusal{shown(name) + " has no data file"};
  if (!index_place.exists) throw Refusal{shown(name) + " has no index yet: press F4 to build it"};
  const std::string index = read_whole_file(rt, index_place, step::kBrowseIndex);
  b->data = std::make_unique<files::FileHandle>(*rt.files.fs);
  const uint64_t data_length = program::run_step(rt, step::kBrowseRecord, [&] {
    b->data->open(data_place, files::OpenHow::kRead);
    return b->data->size();
  });
  const auto entry_length = static_cast<size_t>(b->fields.index_length);
  const uint64_t in_data = data_length / static_cast<uint64_t>(b->fields.data_length);
  bool sound = false;
  for (size_t at = 0; at + entry_length <= index.size(); at += entry_length) {
    if (index[at] == database::kEndMarkerChar) {
      sound = true;
      break;
    }
    const int number = files::round_to_whole(
        database::index_entry_record_number(std::string_view(index).substr(at, entry_length)));
    if (number < 1 || static_cast<uint64_t>(number) > in_data) break;
    b->numbers.push_back(number);
  }
  if (!sound) throw Refusal{shown(name) + " is not consistent: press F5 to see why"};
  b->records.resize(b->numbers.size());
  return b;
}

const std::string& record_at(program::Runtime& rt, Browse& b, int position) {
  std::string& record = b.records[position - 1];
  if (record.empty()) {
    const auto length = static_cast<size_t>(b.fields.data_length);
    const uint64_t at = static_cast<uint64_t>(b.numbers[position - 1] - 1) * length;
    record = program::run_step(rt, step::kBrowseRecord, [&] { return b.data->read(at, length); });
    record.resize(length, ' ');  // a data file cut short since it was opened
  }
  return record;
}

std::vector<std::string> values_at(program::Runtime& rt, Browse& b, int position) {
  return database::split_data_record(b.fields, record_at(rt, b, position));
}

bool deleted_at(program::Runtime& rt, Browse& b, int position) {
  const std::string& record = record_at(rt, b, position);
  return database::is_deleted_record(
      std::string_view(record).substr(0, static_cast<size_t>(b.fields.widths[0])));
}

int find_text(program::Runtime& rt, Browse& b, int from, std::string_view text) {
  if (text.empty() || b.count() == 0) return 0;
  read_all(rt, b);
  for (int step = 1; step <= b.count(); ++step) {
    const int position = (from - 1 + step) % b.count() + 1;
    for (const std::string& value : values_at(rt, b, position)) {
      if (holds(value, text)) return position;
    }
  }
  return 0;
}

void mark_deleted_at(program::Runtime& rt, Browse& b, int position) {
  const std::vector<int> expected{b.numbers[position - 1]};
  mark_deleted(rt, b.name, {position}, files::LockWait::kTry, &expected);
  b.records[position - 1].clear();
  b.all_read = false;
  record_at(rt, b, position);
}

}  // namespace manager
