// SPDX-License-Identifier: MIT
#include "database/consistency.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "database/formats.h"
#include "errors/failure.h"
#include "files/numbers.h"

namespace database {

namespace {

// Entry `position` (from 1) of a file of `length`-byte records; bytes past the end read as 0.
std::string record_at(std::string_view bytes, int position, int length) {
  std::string record(static_cast<size_t>(length), '\0');
  // Positions count from 1: with 16-byte records, position 3 starts at offset 32. The check that
  // follows matters because substr() throws for an offset beyond the end.
  size_t offset = static_cast<size_t>(position - 1) * static_cast<size_t>(length);
  if (offset < bytes.size()) {
    std::string_view present = bytes.substr(offset, static_cast<size_t>(length));
    std::copy(present.begin(), present.end(), record.begin());
  }
  return record;
}

// The bytes of the index keys of one record: two a field.
size_t key_bytes(const FieldList& fields) {
  return 2 * static_cast<size_t>(std::max(fields.count, 0));
}

// The fields whose index keys in `entry` differ from `record_keys` (the keys of the record the
// entry names), in one line; empty when none does. Past three fields the others are counted.
std::string keys_unlike(int position, int number, std::string_view entry,
                        std::string_view record_keys) {
  constexpr int kFieldsNamed = 3;
  std::string named;
  int differing = 0;
  for (size_t at = 0; at + 2 <= record_keys.size(); at += 2) {
    const std::string_view key = entry.substr(at, 2);
    const std::string_view wanted = record_keys.substr(at, 2);
    if (key == wanted) continue;
    if (++differing > kFieldsNamed) continue;
    named += (named.empty() ? "" : ", ") + std::string("field ") + std::to_string(at / 2 + 1) +
             " \"" + std::string(key) + "\" (the record \"" + std::string(wanted) + "\")";
  }
  if (differing == 0) return "";
  std::string line = "entry " + std::to_string(position) +
                     " has index keys unlike its data record " + std::to_string(number) + ": " +
                     named;
  if (differing > kFieldsNamed) {
    line += " and " + std::to_string(differing - kFieldsNamed) + " more field" +
            (differing - kFieldsNamed == 1 ? "" : "s");
  }
  return line;
}

}  // namespace

DataLeads data_leads(const FieldList& fields, std::string_view data_bytes) {
  DataLeads leads;
  leads.size = data_bytes.size();
  if (fields.data_length < 1) return leads;
  const auto length = static_cast<size_t>(fields.data_length);
  const size_t records = data_bytes.size() / length;
  leads.firsts.reserve(records);
  leads.keys.reserve(records * key_bytes(fields));
  leads.deleted.reserve(records);
  for (size_t offset = 0; data_bytes.size() - offset >= length; offset += length) {
    const std::string_view record = data_bytes.substr(offset, length);
    leads.firsts += record[0];
    // Each field's first two characters, blanks where it has fewer (as index_key gives them).
    size_t at = 0;
    for (const int width : fields.widths) {
      const std::string_view key =
          record.substr(std::min(at, record.size()), static_cast<size_t>(std::clamp(width, 0, 2)));
      leads.keys.append(key);
      leads.keys.append(2 - key.size(), ' ');
      at += static_cast<size_t>(std::max(width, 0));
    }
    const int field_one = fields.widths.empty() ? 0 : std::max(fields.widths[0], 0);
    leads.deleted +=
        is_deleted_record(record.substr(0, static_cast<size_t>(field_one))) ? '1' : '0';
  }
  return leads;
}

Consistency check_consistency(const FieldList& fields, std::string_view index_bytes,
                              std::string_view data_bytes) {
  return check_consistency(fields, index_bytes, data_leads(fields, data_bytes));
}

Consistency check_consistency(const FieldList& fields, std::string_view index_bytes,
                              const DataLeads& data) {
  Consistency result;
  const int entry_length = fields.index_length;
  const int record_length = fields.data_length;
  // Widths below 0 can leave no room for a record: then no record of the data file can be read.
  if (record_length < 1) {
    result.problems.push_back("header gives records of " + std::to_string(record_length) +
                              " bytes");
    return result;
  }

  // Rule 1: the entries before the first one that begins with "\" are the records.
  for (int position = 1;; ++position) {
    size_t offset = static_cast<size_t>(position - 1) * static_cast<size_t>(entry_length);
    if (offset >= index_bytes.size()) break;
    if (index_bytes[offset] == kEndMarkerChar) {
      result.end_position = position;
      break;
    }
  }
  if (result.end_position == 0) {
    result.problems.push_back("index has no end marker");
    return result;
  }

  // Rule 2: the data file reaches at least to the end of the end marker's position.
  const uint64_t needed =
      static_cast<uint64_t>(result.end_position) * static_cast<uint64_t>(record_length);
  if (data.size < needed) {
    result.problems.push_back("data file has " + std::to_string(data.size) + " bytes, fewer than " +
                              std::to_string(needed));
  } else if (data.firsts.size() < static_cast<size_t>(result.end_position) ||
             data.firsts[static_cast<size_t>(result.end_position - 1)] != kEndMarkerChar) {
    // The data file's end marker stands at the same position as the index's.
    result.problems.push_back("data file has no end marker at position " +
                              std::to_string(result.end_position));
  }

  // Rules 3 and 4: every entry names a data record of the file, whose field 1 does not begin
  // with "\".
  const size_t data_records = data.firsts.size();
  const bool field_one_empty = fields.widths.empty() || fields.widths[0] < 1;
  const size_t keys_length = key_bytes(fields);
  const bool keys_known = keys_length > 0 && data.keys.size() == data_records * keys_length &&
                          data.deleted.size() == data_records;
  std::vector<std::string> key_problems;  // reported behind those of the rules
  for (int position = 1; position < result.end_position; ++position) {
    const std::string_view entry =
        index_bytes.substr(static_cast<size_t>(position - 1) * static_cast<size_t>(entry_length),
                           static_cast<size_t>(entry_length));
    const auto where = [position] { return "entry " + std::to_string(position); };
    int number = 0;
    try {
      number = files::round_to_whole(index_entry_record_number(entry));
    } catch (const errors::Failure&) {
      result.problems.push_back(where() + " holds no record number");
      continue;
    }
    if (number < 1 || static_cast<size_t>(number) > data_records) {
      result.problems.push_back(where() + " names data record " + std::to_string(number) + " of " +
                                std::to_string(data_records));
      continue;
    }
    if (!field_one_empty && data.firsts[static_cast<size_t>(number - 1)] == kEndMarkerChar) {
      result.problems.push_back(where() + " names data record " + std::to_string(number) +
                                ", whose field 1 begins with \\");
      continue;
    }
    // The keys, where the leads hold them and the entry has room for them.
    if (keys_known && entry.size() >= keys_length &&
        data.deleted[static_cast<size_t>(number - 1)] == '0') {
      const std::string line =
          keys_unlike(position, number, entry,
                      std::string_view(data.keys).substr(
                          static_cast<size_t>(number - 1) * keys_length, keys_length));
      if (!line.empty()) key_problems.push_back(line);
    }
  }
  result.consistent = result.problems.empty();
  result.problems.insert(result.problems.end(), key_problems.begin(), key_problems.end());
  return result;
}

bool consistent_but_for_an_unfinished_append(const FieldList& fields, std::string_view index_bytes,
                                             std::string_view data_bytes) {
  return consistent_but_for_an_unfinished_append(fields, index_bytes,
                                                 data_leads(fields, data_bytes));
}

// Works by trial: the rules are run once as the files stand, then again with the data end marker
// imagined in its place.
bool consistent_but_for_an_unfinished_append(const FieldList& fields, std::string_view index_bytes,
                                             const DataLeads& data) {
  const Consistency check = check_consistency(fields, index_bytes, data);
  // A consistent database has nothing unfinished, and an end position of 0 means there is no place
  // to try the marker.
  if (check.consistent || check.end_position == 0) return false;
  const auto marker = static_cast<size_t>(check.end_position - 1);
  // The record where the marker belongs must be whole; a file that stops within it does not
  // qualify.
  if (data.firsts.size() <= marker) return false;
  DataLeads ended = data;
  // Only the copy is changed. If the missing marker was the sole problem, the second check passes;
  // a bad entry number still fails it. An entry that names this very record now breaks rule 4,
  // provided field 1 has a width.
  ended.firsts[marker] = kEndMarkerChar;
  return check_consistency(fields, index_bytes, ended).consistent;
}

std::vector<std::vector<std::string>> records_in_index_order(const FieldList& fields,
                                                             std::string_view index_bytes,
                                                             std::string_view data_bytes) {
  const Consistency check = check_consistency(fields, index_bytes, data_bytes);
  std::vector<std::vector<std::string>> records;
  // The second test runs only when the first check fails. Either way end_position comes from the
  // index marker, so records added after an unfinished append's start are left out.
  if (!check.consistent &&
      !consistent_but_for_an_unfinished_append(fields, index_bytes, data_bytes)) {
    return records;
  }
  for (int position = 1; position < check.end_position; ++position) {
    const std::string entry = record_at(index_bytes, position, fields.index_length);
    // Both accepted outcomes mean that each entry's number was already read and found in range, so
    // the record fetched next lies wholly within the data file.
    const int number = files::round_to_whole(index_entry_record_number(entry));
    records.push_back(split_data_record(fields, record_at(data_bytes, number, fields.data_length)));
  }
  return records;
}

}  // namespace database
