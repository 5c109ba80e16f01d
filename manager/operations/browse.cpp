// SPDX-License-Identifier: MIT
#include "manager/operations/browse.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <utility>

#include "database/formats.h"
#include "files/numbers.h"
#include "files/open_files.h"
#include "manager/operations/cp437_text.h"
#include "manager/operations/database_files.h"
#include "manager/operations/deleting.h"
#include "manager/operations/letter_case.h"
#include "manager/operations/steps.h"
#include "program/record_saving.h"

namespace manager {

namespace {

// The numbers under which a save opens second handles of the held index and data files, free
// beside every slot of DatabaseLock.
constexpr int kSaveIndexFile = DatabaseLock::kLockFile - 10;
constexpr int kSaveDataFile = DatabaseLock::kLockFile - 11;

constexpr program::SaveSteps kSaveSteps{.compose = step::kBrowseCompose,
                                        .read_entry = step::kBrowseReadEntry,
                                        .read_record = step::kBrowseReadSaved,
                                        .fill_index = step::kBrowseFillEntry,
                                        .write_index = step::kBrowseWriteEntry,
                                        .fill_data = step::kBrowseFillRecord,
                                        .write_data = step::kBrowseWriteRecord,
                                        .sync = step::kBrowseSyncSaved};

// How much of the index a browse reads at a time while it opens.
constexpr size_t kIndexWindow = 32 * 1024;

// The data record number an index entry names: its last four characters as a number (four
// digits taken at once, as they nearly always are).
int record_number_of(std::string_view entry) {
  const std::string_view digits = entry.substr(entry.size() - 4);
  if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return ((digits[0] - '0') * 10 + (digits[1] - '0')) * 100 + (digits[2] - '0') * 10 +
           (digits[3] - '0');
  }
  return files::round_to_whole(database::index_entry_record_number(entry));
}

// Where `text` stands in `value`, letters of either case alike; npos when it does not.
size_t find_folded(std::string_view value, std::string_view text, size_t from) {
  if (from > value.size()) return std::string_view::npos;
  const auto same = [](char a, char b) { return capital_letter(a) == capital_letter(b); };
  const auto found = std::search(value.begin() + static_cast<std::ptrdiff_t>(from), value.end(),
                                 text.begin(), text.end(), same);
  return found == value.end() ? std::string_view::npos : static_cast<size_t>(found - value.begin());
}

// The value of a numeric field as a number; none for a blank value or one that is no number.
std::optional<double> number_in(std::string_view value) {
  const size_t first = value.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  const size_t last = value.find_last_not_of(' ');
  const std::string text(value.substr(first, last - first + 1));
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return number;
}

// The reading part of a browse's lock, taken for one read and let go however the read ends.
class Reading {
 public:
  explicit Reading(DatabaseLock& lock) : lock_(lock) { begin_reading(lock_); }
  ~Reading() {
    (void)program::step_failed([&] { end_reading(lock_); });
  }
  Reading(const Reading&) = delete;
  Reading& operator=(const Reading&) = delete;

 private:
  DatabaseLock& lock_;
};

// The files a save opens beside the lock, closed however the save ends.
struct SaveFiles {
  explicit SaveFiles(program::Runtime& runtime) : rt(runtime) {}
  ~SaveFiles() {
    files::close_file(rt.files, kSaveIndexFile);
    files::close_file(rt.files, kSaveDataFile);
  }
  SaveFiles(const SaveFiles&) = delete;
  SaveFiles& operator=(const SaveFiles&) = delete;
  program::Runtime& rt;
};

}  // namespace

std::unique_ptr<DatabaseLock> hold_for_writing(program::Runtime& rt, const Browse& b) {
  // Files of its own beside the browse's: the browse keeps its reading handle meanwhile.
  auto lock = std::make_unique<DatabaseLock>(rt);
  lock_database(b.name, files::LockKind::kExclusive, files::LockWait::kTry, lock.get());
  return lock;
}

std::unique_ptr<Browse> open_browse(program::Runtime& rt, const DatabaseName& name) {
  auto b = std::make_unique<Browse>();
  b->name = name;
  // A browse read again opens its files before the one it replaces lets go of its own.
  const int kept = DatabaseLock::kKeptSlot;
  const bool first_taken = rt.files.table[DatabaseLock::kLockFile - 2 * kept].has_value();
  b->lock = std::make_unique<DatabaseLock>(rt, first_taken ? kept + 1 : kept);
  DatabaseLock& lock = *b->lock;
  lock_database(name, files::LockKind::kShared, files::LockWait::kTry, &lock);
  b->fields = load_field_list(lock);
  const files::FilePlace index_place = lock.places.index;
  const files::FilePlace data_place = lock.places.data;
  if (!data_place.exists) throw Refusal{shown(name) + " has no data file"};
  if (!index_place.exists) throw Refusal{shown(name) + " has no index yet: press F4 to build it"};
  open_index(lock, false);
  const uint64_t data_length = held_length(lock, lock.data_file, step::kBrowseRecord);
  const auto entry_length = static_cast<size_t>(b->fields.index_length);
  const uint64_t in_data = data_length / static_cast<uint64_t>(b->fields.data_length);
  // The index is read a window of whole entries at a time, up to its end marker.
  const uint64_t index_length = held_length(lock, lock.index_file, step::kBrowseIndex);
  const size_t window = std::max<size_t>(kIndexWindow / entry_length, 1) * entry_length;
  b->numbers.reserve(index_length / entry_length);
  bool sound = false;
  bool broken = false;
  for (uint64_t start = 0; start < index_length && !sound && !broken; start += window) {
    // The last window asks for no more than the index holds: no read past its end.
    const auto asked = static_cast<size_t>(std::min<uint64_t>(window, index_length - start));
    const std::string entries =
        read_held_bytes(lock, lock.index_file, start, asked, step::kBrowseIndex);
    for (size_t at = 0; at + entry_length <= entries.size(); at += entry_length) {
      if (entries[at] == database::kEndMarkerChar) {
        sound = true;
        break;
      }
      const int number = record_number_of(std::string_view(entries).substr(at, entry_length));
      if (number < 1 || static_cast<uint64_t>(number) > in_data) {
        broken = true;
        break;
      }
      b->numbers.push_back(number);
    }
    if (entries.size() < window) break;
  }
  if (!sound) throw Refusal{shown(name) + " is not consistent: press F5 to see why"};
  // The index is read whole: the browse reads the data file alone from here on.
  files::close_file(rt.files, lock.index_file);
  end_reading(lock);
  return b;
}

const std::string& record_at(program::Runtime& /*rt*/, Browse& b, int position) {
  std::string& record = b.records[position];
  if (record.empty()) {
    const auto length = static_cast<size_t>(b.fields.data_length);
    const uint64_t at = static_cast<uint64_t>(b.numbers[position - 1] - 1) * length;
    const Reading reading(*b.lock);
    record = read_held_bytes(*b.lock, b.lock->data_file, at, length, step::kBrowseRecord);
    record.resize(length, ' ');  // a data file cut short since it was opened
  }
  return record;
}

void read_records(program::Runtime& /*rt*/, Browse& b, const std::vector<int>& positions) {
  // The data record numbers wanted, each with its position, in data-file order.
  std::vector<std::pair<int, int>> wanted;
  for (int position : positions) {
    if (b.records[position].empty()) wanted.emplace_back(b.numbers[position - 1], position);
  }
  if (wanted.empty()) return;
  std::sort(wanted.begin(), wanted.end());
  const auto length = static_cast<size_t>(b.fields.data_length);
  const Reading reading(*b.lock);
  for (size_t first = 0; first < wanted.size();) {
    // A run of records next to each other in the data file (a record wanted twice counts once).
    size_t last = first;
    while (last + 1 < wanted.size() && wanted[last + 1].first - wanted[last].first <= 1) ++last;
    const int from = wanted[first].first;
    const auto records = static_cast<size_t>(wanted[last].first - from + 1);
    const std::string bytes =
        read_held_bytes(*b.lock, b.lock->data_file, static_cast<uint64_t>(from - 1) * length,
                        records * length, step::kBrowseRecord);
    for (size_t i = first; i <= last; ++i) {
      const size_t at = static_cast<size_t>(wanted[i].first - from) * length;
      // A data file cut short since it was opened reads as blank records.
      std::string record = at < bytes.size() ? bytes.substr(at, length) : std::string();
      record.resize(length, ' ');
      b.records[wanted[i].second] = std::move(record);
    }
    first = last + 1;
  }
}

void read_all(program::Runtime& /*rt*/, Browse& b) {
  if (b.all_read) return;
  std::string data;
  {
    const Reading reading(*b.lock);
    data = read_data(*b.lock, step::kBrowseSearch);
  }
  const auto length = static_cast<size_t>(b.fields.data_length);
  for (int position = 1; position <= b.count(); ++position) {
    const size_t at = static_cast<size_t>(b.numbers[position - 1] - 1) * length;
    // A data file cut short since the browse was opened reads as blank records.
    std::string record = at < data.size() ? data.substr(at, length) : std::string();
    record.resize(length, ' ');
    b.records[position] = std::move(record);
  }
  b.all_read = true;
}

std::vector<std::string> values_at(program::Runtime& rt, Browse& b, int position) {
  return database::split_data_record(b.fields, record_at(rt, b, position));
}

bool deleted_at(program::Runtime& rt, Browse& b, int position) {
  const std::string& record = record_at(rt, b, position);
  return database::is_deleted_record(
      std::string_view(record).substr(0, static_cast<size_t>(b.fields.widths[0])));
}

bool numeric_field(const Browse& b, int field) {
  const std::string& name = b.fields.names[static_cast<size_t>(field)];
  return !name.empty() && name.back() == '#';
}

Match find_text(program::Runtime& rt, Browse& b, const std::vector<int>& positions, int from,
                int from_field, int from_offset, std::string_view text) {
  const int count = static_cast<int>(positions.size());
  if (text.empty() || count == 0) return {};
  read_all(rt, b);
  // Record `from` is looked through twice: first after the starting point, last up to it.
  for (int step = 0; step <= count; ++step) {
    const int index = (from + step) % count;
    const std::vector<std::string> values = values_at(rt, b, positions[static_cast<size_t>(index)]);
    for (int field = 0; field < b.fields.count; ++field) {
      if (step == 0 && field < from_field) continue;
      const size_t start =
          step == 0 && field == from_field ? static_cast<size_t>(from_offset) + 1 : 0;
      const size_t at = find_folded(values[static_cast<size_t>(field)], text, start);
      if (at == std::string_view::npos) continue;
      const bool past_start =
          field > from_field || (field == from_field && static_cast<int>(at) > from_offset);
      if (step == count && past_start) return {};
      return Match{index, field, static_cast<int>(at)};
    }
  }
  return {};
}

std::vector<int> sorted_by_field(program::Runtime& rt, Browse& b, std::vector<int> positions,
                                 int field, bool descending) {
  read_all(rt, b);
  const auto width = static_cast<size_t>(b.fields.widths[static_cast<size_t>(field)]);
  size_t start = 0;
  for (int i = 0; i < field; ++i)
    start += static_cast<size_t>(b.fields.widths[static_cast<size_t>(i)]);
  struct Keyed {
    int position;
    std::optional<double> number;
    std::string_view text;
  };
  const bool numeric = numeric_field(b, field);
  std::vector<Keyed> keyed;
  keyed.reserve(positions.size());
  for (int position : positions) {
    const std::string_view text = std::string_view(b.records.at(position)).substr(start, width);
    keyed.push_back({position, numeric ? number_in(text) : std::nullopt, text});
  }
  // Text order is that of unsigned bytes, as every program of the system compares texts.
  const auto before = [numeric](const Keyed& x, const Keyed& y) {
    if (numeric && x.number.has_value() != y.number.has_value()) return x.number.has_value();
    if (numeric && x.number && *x.number != *y.number) return *x.number < *y.number;
    return std::lexicographical_compare(
        x.text.begin(), x.text.end(), y.text.begin(), y.text.end(), [](char a, char c) {
          return static_cast<unsigned char>(a) < static_cast<unsigned char>(c);
        });
  };
  if (descending) {
    std::stable_sort(keyed.begin(), keyed.end(),
                     [&](const Keyed& x, const Keyed& y) { return before(y, x); });
  } else {
    std::stable_sort(keyed.begin(), keyed.end(), before);
  }
  for (size_t i = 0; i < keyed.size(); ++i) positions[i] = keyed[i].position;
  return positions;
}

void mark_deleted_at(program::Runtime& rt, Browse& b, int position) {
  const std::vector<int> expected{b.numbers[position - 1]};
  mark_deleted(rt, b.name, {position}, files::LockWait::kTry, &expected);
  b.records.erase(position);
  b.all_read = false;
  record_at(rt, b, position);
}

void save_field_at(program::Runtime& rt, Browse& b, DatabaseLock& held, int position, int field,
                   const std::string& value) {
  // The index is opened once beside the held data file, refused where it is a link; both are
  // written through second handles of those files, never by their names.
  open_index(held, true);
  if (!held.held() || !rt.files.table[held.index_file]) {
    throw Refusal{shown(b.name) + " was changed by another program: its files are gone"};
  }
  const program::RecordFiles record_files{kSaveIndexFile, kSaveDataFile, b.fields.index_length,
                                          b.fields.data_length};
  SaveFiles opened(rt);
  const auto number = static_cast<float>(b.numbers[static_cast<size_t>(position - 1)]);
  const std::string entry = program::run_step(rt, step::kBrowseReadEntry, [&] {
    files::close_file(rt.files, kSaveIndexFile);  // a step run again opens afresh
    files::close_file(rt.files, kSaveDataFile);
    files::open_record_on(rt.files, kSaveIndexFile, held.index_file, b.fields.index_length);
    files::open_record_on(rt.files, kSaveDataFile, held.data_file, b.fields.data_length);
    files::read_record(rt.files, kSaveIndexFile, static_cast<float>(position));
    return files::read_characters(rt.files, kSaveIndexFile, b.fields.index_length);
  });
  if (database::is_end_marker(entry) || database::index_entry_record_number(entry) != number) {
    throw Refusal{shown(b.name) + " was changed by another program: record " +
                  std::to_string(position) + " is no longer the one shown"};
  }
  const std::string record = program::run_step(rt, step::kBrowseReadSaved, [&] {
    files::read_record(rt.files, kSaveDataFile, number);
    return files::read_characters(rt.files, kSaveDataFile, b.fields.data_length);
  });
  std::vector<std::string> values = database::split_data_record(b.fields, record);
  values[static_cast<size_t>(field)] = value;
  if (field == 0 && database::is_end_marker(value)) {
    throw Refusal{"field 1 can't begin with \\: the record would read as the end of the database"};
  }
  const program::RecordBytes bytes = program::record_bytes(rt, values, number, kSaveSteps);
  // A failure is shown once it has unwound to the menu: on the way, what the save began is put
  // back through the files still open.
  program::ReplacedRecord replaced;
  begin_writes(held);  // readers, the browse among them, wait until both files are synced
  program::undo_on_failure(
      [&] {
        program::save_in_place(rt, record_files, static_cast<float>(position), number, bytes,
                               kSaveSteps, replaced);
      },
      [&] { program::put_back_replaced(rt, record_files, replaced); });
  b.records[position] = bytes.record;
  b.all_read = false;
}

}  // namespace manager
