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

}  // namespace

// Only whole records give a first byte: 40 bytes of 16-byte records give size 40 and two entries
// in firsts, from offsets 0 and 16. With a record length below 1, size is still set and firsts
// stays empty.
DataLeads data_leads(const FieldList& fields, std::string_view data_bytes) {
  DataLeads leads;
  leads.size = data_bytes.size();
  if (fields.data_length < 1) return leads;
  const auto length = static_cast<size_t>(fields.data_length);
  leads.firsts.reserve(data_bytes.size() / length);
  // The subtraction cannot wrap below zero, because offset moves on only over a record that fits
  // completely and so never passes the size.
  for (size_t offset = 0; data_bytes.size() - offset >= length; offset += length) {
    leads.firsts += data_bytes[offset];
  }
  return leads;
}

Consistency check_consistency(const FieldList& fields, std::string_view index_bytes,
                              std::string_view data_bytes) {
  return check_consistency(fields, index_bytes, data_leads(fields, data_bytes));
}

// A record length below 1 or a missing index end marker ends the check at once, since the later
// rules need both values. After that, problems are collected rather than returned at the first, so
// one result can list several.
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
    // Only the first byte of each entry is looked at. With 8-byte entries the bytes 0, 8 and 16
    // are tested, and a marker at byte 16 gives end position 3, that is, two records.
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
  // With the index marker at position 3 and records of 16 bytes, the data file needs 48 bytes; a
  // longer file passes this rule.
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
  // When field 1 takes no room, byte 0 of a record belongs to whatever comes after it, so a "\"
  // there says nothing about field 1 and rule 4 is skipped.
  const bool field_one_empty = fields.widths.empty() || fields.widths[0] < 1;
  for (int position = 1; position < result.end_position; ++position) {
    // Entries before the marker are complete, as the marker's first byte lies beyond them.
    const std::string_view entry =
        index_bytes.substr(static_cast<size_t>(position - 1) * static_cast<size_t>(entry_length),
                           static_cast<size_t>(entry_length));
    const auto where = [position] { return "entry " + std::to_string(position); };
    int number = 0;
    // A number that cannot be read counts as a problem of this entry alone; catching the failure
    // here lets the remaining entries be checked.
    try {
      number = files::round_to_whole(index_entry_record_number(entry));
    } catch (const errors::Failure&) {
      result.problems.push_back(where() + " holds no record number");
      continue;
    }
    // This range check must come before the rule 4 test, which uses number - 1 as an index into
    // firsts.
    if (number < 1 || static_cast<size_t>(number) > data_records) {
      result.problems.push_back(where() + " names data record " + std::to_string(number) + " of " +
                                std::to_string(data_records));
      continue;
    }
    if (!field_one_empty && data.firsts[static_cast<size_t>(number - 1)] == kEndMarkerChar) {
      result.problems.push_back(where() + " names data record " + std::to_string(number) +
                                ", whose field 1 begins with \\");
    }
  }
  result.consistent = result.problems.empty();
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
