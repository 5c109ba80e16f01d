// SPDX-License-Identifier: MIT
#include "manager/operations/index_building.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "files/numbers.h"

namespace manager {

namespace {

constexpr int kProgressStep = 250;

void tell(const Progress& progress, int done, int total) {
  if (progress && (done % kProgressStep == 0 || done == total)) progress(done, total);
}

size_t offset_of(int position, int length) {
  return static_cast<size_t>(position - 1) * static_cast<size_t>(length);
}

}  // namespace

int data_records_before_end_marker(const database::FieldList& fields, std::string_view data) {
  const int length = fields.data_length;
  for (int position = 1;; ++position) {
    const size_t offset = offset_of(position, length);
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

RecordKeys record_keys_of(const database::FieldList& fields, const std::vector<int>& keys) {
  RecordKeys taken;
  for (int field : keys) {
    size_t offset = 0;
    for (int i = 0; i < field; ++i) offset += static_cast<size_t>(fields.widths[i]);
    const auto width = static_cast<size_t>(fields.widths[field]);
    taken.places.push_back({offset, width});
    taken.width += width;
  }
  taken.record_length = static_cast<size_t>(std::max(fields.data_length, 0));
  return taken;
}

void take_keys(RecordKeys* keys, std::string_view records) {
  const size_t length = keys->record_length;
  if (length == 0) return;
  const size_t count = records.size() / length;
  keys->leads.firsts.reserve(keys->leads.firsts.size() + count);
  keys->keys.reserve(keys->keys.size() + count * keys->width);
  for (size_t at = 0; at + length <= records.size(); at += length) {
    keys->leads.firsts += records[at];
    for (const RecordKeys::Place& place : keys->places) {
      keys->keys.append(records.data() + at + place.offset, place.width);
    }
  }
}

std::string sorted_index(const database::FieldList& fields, std::string_view index,
                         int end_position, const RecordKeys& keys, const Progress& progress) {
  const int total = std::max(end_position - 1, 0);
  const auto entry_length = static_cast<size_t>(fields.index_length);
  // Values of one field are all of one width, so the keys of a record side by side compare as
  // the keys one after another, and text order is the order of their bytes as unsigned codes.
  // The first eight bytes of the keys, read as one big-endian number (the head), settle most
  // comparisons; both sorts below are stable, which keeps entries equal in every key in their
  // order.
  struct Entry {
    uint64_t head;
    uint32_t position;  // from 0
    uint32_t number;    // the data record, from 1
  };
  const size_t head_width = std::min<size_t>(keys.width, 8);
  const size_t rest_width = keys.width - head_width;
  const auto key_of = [&](uint32_t number) {
    return keys.keys.data() + static_cast<size_t>(number - 1) * keys.width;
  };
  std::vector<Entry> entries(static_cast<size_t>(total));
  for (int position = 1; position <= total; ++position) {
    const std::string_view entry =
        index.substr(static_cast<size_t>(position - 1) * entry_length, entry_length);
    const auto number =
        static_cast<uint32_t>(files::round_to_whole(database::index_entry_record_number(entry)));
    const char* key = key_of(number);
    uint64_t head = 0;
    for (size_t i = 0; i < 8; ++i) {
      head = head << 8 | (i < head_width ? static_cast<unsigned char>(key[i]) : 0u);
    }
    entries[static_cast<size_t>(position - 1)] = {head, static_cast<uint32_t>(position - 1),
                                                  number};
    tell(progress, position, total);
  }
  // By the heads, stable: a radix sort, a byte at a time from the last, which keeps the order of
  // entries alike in the byte it sorts by. A byte all entries share needs no pass.
  std::vector<Entry> moved(entries.size());
  std::array<std::array<size_t, 256>, 8> counts{};
  for (const Entry& entry : entries) {
    for (size_t byte = 0; byte < 8; ++byte) ++counts[byte][entry.head >> (8 * byte) & 0xff];
  }
  for (size_t byte = 0; byte < 8 && !entries.empty(); ++byte) {
    std::array<size_t, 256>& starts = counts[byte];
    if (starts[entries.front().head >> (8 * byte) & 0xff] == entries.size()) continue;
    size_t start = 0;
    for (size_t& count : starts) start += std::exchange(count, start);
    for (const Entry& entry : entries) moved[starts[entry.head >> (8 * byte) & 0xff]++] = entry;
    entries.swap(moved);
  }
  // Entries of one head by the rest of their keys, stable.
  if (rest_width > 0) {
    for (auto run = entries.begin(); run != entries.end();) {
      const auto run_end = std::find_if(
          run, entries.end(), [&](const Entry& entry) { return entry.head != run->head; });
      if (run_end - run > 1) {
        std::stable_sort(run, run_end, [&](const Entry& a, const Entry& b) {
          return std::memcmp(key_of(a.number) + head_width, key_of(b.number) + head_width,
                             rest_width) < 0;
        });
      }
      run = run_end;
    }
  }

  std::string sorted;
  sorted.reserve(static_cast<size_t>(total + 1) * entry_length);
  for (const Entry& entry : entries) {
    sorted.append(index.data() + static_cast<size_t>(entry.position) * entry_length, entry_length);
  }
  sorted += database::index_end_marker(fields.index_length);
  return sorted;
}

}  // namespace manager
