/*
 * Builds and sorts the index of a database from file contents held in memory; nothing here touches
 * the disk. Records and entries are fixed-length slices counted from 1, and each entry carries the
 * number of the record it stands for. Building writes the entries in data order, sorting
 * rearranges existing entries by the records they name, and both finish with a new end marker.
 */
#include "manager/index_building.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "files/numbers.h"

namespace manager {

namespace {

constexpr int kProgressStep = 250;

void tell(const Progress& progress, int done, int total) {
  // With 600 records the calls come at 250, 500 and 600. An empty `progress` is skipped.
  if (progress && (done % kProgressStep == 0 || done == total)) progress(done, total);
}

size_t offset_of(int position, int length) {
  // Position 3 at length 40 starts at byte 80. Both factors are widened first, so the product is
  // not computed in int.
  return static_cast<size_t>(position - 1) * static_cast<size_t>(length);
}

}  // namespace

int data_records_before_end_marker(const database::FieldList& fields, std::string_view data) {
  const int length = fields.data_length;
  for (int position = 1;; ++position) {
    const size_t offset = offset_of(position, length);
    // Only whole records are looked at: 25 bytes at length 10 give two, and -1 if neither begins
    // with the marker. The length must be at least 1, or the offset would never grow and end the
    // loop.
    if (offset + static_cast<size_t>(length) > data.size()) return -1;
    if (data[offset] == database::kEndMarkerChar) return position - 1;
  }
}

BuiltIndex build_index(const database::FieldList& fields, std::string_view data,
                       const Progress& progress) {
  BuiltIndex built;
  const int records = data_records_before_end_marker(fields, data);
  if (records < 0) {
    built.problem = "the data file has no end marker";
    return built;
  }
  if (records > kMostRecords) {
    built.problem = "the data file holds " + std::to_string(records) + " records, more than " +
                    std::to_string(kMostRecords);
    return built;
  }
  const int length = fields.data_length;
  const int entry_length = fields.index_length;
  // One entry more than there are records, for the end marker.
  built.bytes.reserve(static_cast<size_t>(records + 1) * static_cast<size_t>(entry_length));
  for (int number = 1; number <= records; ++number) {
    const std::string_view record = data.substr(offset_of(number, length), length);
    built.bytes += database::build_index_entry(database::split_data_record(fields, record), number);
    tell(progress, number, records);
  }
  built.bytes += database::index_end_marker(entry_length);
  built.records = records;
  return built;
}

std::vector<std::string> index_entries(const database::FieldList& fields, std::string_view index,
                                       int end_position) {
  const int length = fields.index_length;
  std::vector<std::string> entries;
  // `end_position` is the end marker's own position, so it is left out; 1 gives an empty list.
  for (int position = 1; position < end_position; ++position) {
    entries.emplace_back(index.substr(offset_of(position, length), length));
  }
  return entries;
}

std::vector<std::string> record_of_entry(const database::FieldList& fields, std::string_view data,
                                         std::string_view entry) {
  // The entry must name a record that `data` holds, as the number is used unchecked for the
  // offset.
  const int number = files::round_to_whole(database::index_entry_record_number(entry));
  const int length = fields.data_length;
  return database::split_data_record(fields, data.substr(offset_of(number, length), length));
}

std::string sorted_index(const database::FieldList& fields, std::string_view index,
                         std::string_view data, int end_position, const std::vector<int>& keys,
                         const Progress& progress) {
  // An `end_position` of 0 gives 0 entries rather than -1, which would become a huge size in the
  // reserve below.
  const int total = std::max(end_position - 1, 0);
  const auto entry_length = static_cast<size_t>(fields.index_length);
  const auto record_length = static_cast<size_t>(fields.data_length);
  struct Key {
    size_t offset;  // in the record
    size_t width;
  };
  std::vector<Key> key_places;
  for (int field : keys) {
    size_t offset = 0;
    // A key starts after the widths of the fields before it: with widths 10, 5 and 8, field 2 is
    // at offset 15.
    for (int i = 0; i < field; ++i) offset += static_cast<size_t>(fields.widths[i]);
    key_places.push_back({offset, static_cast<size_t>(fields.widths[field])});
  }

  // Each entry with the record it names; values of one field are all of one width, so text order
  // is the order of their bytes as unsigned codes.
  struct Entry {
    std::string_view bytes;
    const char* record;
  };
  std::vector<Entry> entries;
  entries.reserve(static_cast<size_t>(total));
  for (int position = 1; position <= total; ++position) {
    const std::string_view entry =
        index.substr(static_cast<size_t>(position - 1) * entry_length, entry_length);
    const int number = files::round_to_whole(database::index_entry_record_number(entry));
    // A bare pointer with no bounds check, so each entry must name a record lying whole within
    // `data`, which must outlive the sort.
    entries.push_back({entry, data.data() + static_cast<size_t>(number - 1) * record_length});
    tell(progress, position, total);
  }
  // The first key that differs decides. Entries equal in all keys keep their present order, so an
  // empty `keys` leaves the index as it was.
  std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    for (const Key& key : key_places) {
      const int compared = std::memcmp(a.record + key.offset, b.record + key.offset, key.width);
      if (compared != 0) return compared < 0;
    }
    return false;
  });

  std::string sorted;
  sorted.reserve(index.size());
  for (const Entry& entry : entries) sorted += entry.bytes;
  sorted += database::index_end_marker(fields.index_length);
  return sorted;
}

}  // namespace manager
