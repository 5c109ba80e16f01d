// SPDX-License-Identifier: MIT
#include "manager/operations/deleting.h"

#include <algorithm>
#include <charconv>

#include "database/formats.h"
#include "files/numbers.h"
#include "manager/operations/database_files.h"
#include "manager/operations/operations.h"
#include "manager/operations/steps.h"

namespace manager {

namespace {

// A whole number from 1 of digits only.
bool parse_position(std::string_view text, int* position) {
  // The digit test comes first because from_chars would accept a leading minus sign. A number too
  // large for an int then fails through the error code, and 0 fails the last test.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *position);
  return error == std::errc() && end == text.data() + text.size() && *position >= 1;
}

}  // namespace

bool parse_positions(const std::vector<std::string>& words, std::vector<int>* positions,
                     std::string* problem) {
  positions->clear();
  for (const std::string& word : words) {
    const std::string::size_type dash = word.find('-');
    int first = 0;
    int last = 0;
    const bool range = dash != std::string::npos;
    // Without a dash, substr(0, npos) is the whole word. Only the first dash splits: "7-9-11"
    // leaves "9-11" as the second part, which is refused for its dash, and "-5" is refused for its
    // empty first part.
    if (!parse_position(std::string_view(word).substr(0, dash), &first) ||
        (range && !parse_position(std::string_view(word).substr(dash + 1), &last))) {
      *problem = "'" + word + "' is no position (a number from 1, or a range such as 7-9)";
      return false;
    }
    if (!range) last = first;
    if (last < first) {
      *problem = "the range '" + word + "' ends before it begins";
      return false;
    }
    // Keeps a range such as 1-2000000000 from being spread out in full: at most kMostRecords + 1
    // positions are left, the last of them still above kMostRecords. The sum cannot overflow,
    // since it is no larger than the old `last`.
    if (last - first >= kMostRecords) last = first + kMostRecords;  // outside every database
    for (int position = first; position <= last; ++position) positions->push_back(position);
  }
  return true;
}

std::vector<MarkedRecord> mark_deleted(program::Runtime& rt, const DatabaseName& name,
                                       const std::vector<int>& positions, files::LockWait wait,
                                       const std::vector<int>* expected) {
  DatabaseLock lock(rt);
  lock_database(name, files::LockKind::kExclusive, wait, &lock);
  const LoadedDatabase db = load_database(lock, true);  // its keys are marked in place
  require_consistent(db);
  const int records = db.consistency.end_position - 1;
  // Positions count from 1, as parse_positions gives them. With an end_position of 6 there are
  // records 1 to 5, so position 6 is refused.
  for (int position : positions) {
    if (position > records) {
      throw Refusal{"there is no record " + std::to_string(position) + " in " + shown(name) +
                    (records == 0   ? " (it holds none)"
                     : records == 1 ? " (it holds record 1 only)"
                                    : " (records 1 to " + std::to_string(records) + ")")};
    }
  }
  const int width = db.fields.widths[0];
  const std::string mark(static_cast<size_t>(width), database::kDeletedChar);
  // The entry is built only for its first two characters, the key that the mark gives field 1. The
  // record number 0 is a filler that the cut drops.
  const std::string key = database::build_index_entry({mark}, 0).substr(0, 2);
  const auto record_length = static_cast<uint64_t>(db.fields.data_length);
  const auto entry_length = static_cast<uint64_t>(db.fields.index_length);
  std::vector<MarkedRecord> marked;
  std::vector<Piece> data_pieces;
  std::vector<Piece> index_pieces;
  // This loop only collects pieces. A mismatch at the last position therefore still refuses the
  // whole call before the first write.
  for (size_t i = 0; i < positions.size(); ++i) {
    const int position = positions[i];
    const uint64_t entry_at = static_cast<uint64_t>(position - 1) * entry_length;
    const std::string_view entry = std::string_view(db.index).substr(entry_at, entry_length);
    // The entry, not the position, tells which data record is meant. If the entry at position 2
    // holds number 7, the mark goes to 6 record lengths into the data and the key to 1 entry
    // length into the index.
    const int number = files::round_to_whole(database::index_entry_record_number(entry));
    // `expected` runs parallel to `positions`, so it must be at least as long.
    if (expected != nullptr && (*expected)[i] != number) {
      throw Refusal{shown(name) + " was changed by another program: record " +
                    std::to_string(position) + " is no longer the one shown"};
    }
    const uint64_t record_at = static_cast<uint64_t>(number - 1) * record_length;
    std::string value = db.data.substr(record_at, static_cast<size_t>(width));
    // Read from the data as it was loaded, so a position given twice reports the same old value
    // and the same `already` both times.
    const bool already = database::is_deleted_record(value);
    // For a value of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, which
    // leaves an empty string.
    value.erase(value.find_last_not_of(' ') + 1);
    marked.push_back(MarkedRecord{position, value, already});
    data_pieces.push_back(Piece{record_at, mark});
    index_pieces.push_back(Piece{entry_at, key});
  }
  if (marked.empty()) return marked;
  // The data records carry the mark that counts; the index keys follow it.
  write_pieces_in_place(lock, lock.data_file, data_pieces, step::kMarkData);
  write_pieces_in_place(lock, lock.index_file, index_pieces, step::kMarkIndex);
  return marked;
}

}  // namespace manager
