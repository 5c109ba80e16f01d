// SPDX-License-Identifier: MIT
// The record copy loop: the source header loaded, the index walked with its pre-filter, the
// selected records copied renumbered into the new data file on drive A, two end markers, the
// header copied byte for byte, and the hand-back to VESPRANO.

#include "split/copy_loop.h"

#include <algorithm>
#include <optional>
#include <string>

#include "console/console.h"
#include "database/formats.h"
#include "files/disk_actions.h"
#include "files/errors.h"
#include "files/numbers.h"
#include "files/open_files.h"
#include "program/database_lock.h"
#include "program/database_name.h"
#include "program/error_trap.h"
#include "program/header_loader.h"
#include "split/locks.h"
#include "split/purge_selection.h"
#include "split/split_dialogue.h"
#include "split/startup.h"
#include "split/steps.h"

namespace split {

namespace {

constexpr int kHeaderFile = 1;
constexpr int kDataFile = 1;
constexpr int kIndexFile = 2;
constexpr int kNewDataFile = 3;
constexpr int kNewHeaderFile = 2;

// The most of the index read ahead in one piece: the entries are looked at one by one and never
// again, so one window of this size read over and over serves the walk as well as a larger one,
// and costs a few pages of memory instead of ever larger fresh blocks.
constexpr size_t kIndexWindowBytes = 32 * 1024;

// Every field the header names, up to the most the program holds, whatever its width; each width
// is the whole line after the name, rounded.
constexpr program::HeaderLoad kHeaderLoad = {
    .file = kHeaderFile,
    .steps = {.open = step::kOpenHeader,
              .at_end = step::kHeaderAtEnd,
              .name = step::kReadFieldName,
              .width = step::kReadFieldWidth},
    .limits = {.max_fields = database::kMaxFields, .width_read = program::WidthRead::kWholeLine},
};

// A file of the new database on drive A.
files::FileName new_file(const Torvalk& t, program::DatabaseFile kind) {
  return program::database_name_of("A:" + t.result_name).file(kind);
}

// A file of the source on drive B.
files::FileName source_file(const Torvalk& t, program::DatabaseFile kind) {
  return program::database_name_of(t.shared.database_name).file(kind);
}

// Reads the source header's names and widths; a header of more fields than the program holds
// fails.
void load_source_header(Torvalk& t) {
  std::optional<database::FieldList> fields =
      program::load_header(t.rt, t.shared.database_name, kHeaderLoad);
  program::run_step(t.rt, step::kCheckFieldCount, [&] {
    if (!fields) errors::raise_error(errors::kIllegalFunctionCall);
  });
  t.fields = std::move(*fields);
}

// Opens the source data and index files by the lengths the header gives, to be read only (a
// missing one is created empty), and notes the data file's length. The walk reads the index in
// order, so it is read ahead in blocks; the data file is read in runs of records as the index names
// them (read_run_of_records).
void open_source(Torvalk& t) {
  files::OpenFiles& f = t.rt.files;
  program::run_step(t.rt, step::kOpenData, [&] {
    // Through the handle that holds the source, never by its name again.
    files::open_record_on(f, kDataFile, kSourceLockFile, t.fields.data_length);
    t.source_length = files::file_length(f, kDataFile);
    files::read_ahead(f, kDataFile, t.block_bytes);
  });
  program::run_step(t.rt, step::kOpenIndex, [&] {
    // Opened once, and checked to be the file the name names while the source is held.
    program::open_held_file(
        f, kIndexFile,
        files::locate_file(f.drives, *f.fs, source_file(t, program::DatabaseFile::kIndex)),
        t.fields.index_length, false);
    files::read_ahead(f, kIndexFile, std::min(t.block_bytes, kIndexWindowBytes));
  });
}

// Where each field starts in a record: the widths one after the other, from its first character.
void place_fields(Torvalk& t) {
  t.field_offsets.clear();
  size_t offset = 0;
  for (int width : t.fields.widths) {
    t.field_offsets.push_back(offset);
    offset += static_cast<size_t>(std::max(width, 0));
  }
}

// The split field's index key in an index entry: its two characters there.
std::string_view split_key_of(const Torvalk& t, std::string_view entry) {
  const auto at = static_cast<size_t>(2 * t.selection.split_field - 2);
  return entry.substr(std::min(entry.size(), at), 2);
}

// The index pre-filter: the split field's index key below the lower bound's first two characters.
bool key_below_lower_bound(const Torvalk& t, std::string_view entry) {
  if (t.selection.split_field == 0) return false;
  return files::text_order(split_key_of(t, entry),
                           std::string_view(t.selection.lower_bound).substr(0, 2)) < 0;
}

// Whether the split field's index key of `entry` is above the upper bound's first two
// characters: no record of it can be in the range.
bool key_above_upper_bound(const Torvalk& t, std::string_view entry) {
  return files::text_order(split_key_of(t, entry),
                           std::string_view(t.selection.upper_bound).substr(0, 2)) > 0;
}

// The last four characters of an index entry (all of a shorter one), where its data record number
// stands.
std::string_view record_number_text(std::string_view entry) {
  return entry.size() > 4 ? entry.substr(entry.size() - 4) : entry;
}

// Four digits as a number (as the index writes record numbers), read at once; nothing for any
// other text.
std::optional<int> four_digits(std::string_view text) {
  if (text.size() != 4 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return ((text[0] - '0') * 10 + (text[1] - '0')) * 100 + (text[2] - '0') * 10 + (text[3] - '0');
}

// The data record number at the end of an index entry: its last four characters as a number.
int data_record_number_of(std::string_view entry) {
  const std::string_view number = record_number_text(entry);
  if (const std::optional<int> digits = four_digits(number)) return *digits;
  return files::round_to_whole(files::text_to_number(number));
}

// Before the data record of the entry at the index position is read: unless it was read already,
// it is read together with the records of the entries after it, as far as what was read of the
// index shows them to be the next records of the data file (in a split, also within the first two
// characters of the bounds), in one block. Each is read once; past the record that ends a split
// only those that share the upper bound's first two characters can have been read with it. A purge
// whose index names another record next reads every record, in an order of the index's own: it
// reads the whole data file at once instead, and takes every record from there.
void read_run_of_records(Torvalk& t) {
  files::OpenFiles& f = t.rt.files;
  if (!t.selection_made || t.selection.split_field < 1 ||
      files::held_record(f, kDataFile, t.data_record_number)) {
    return;
  }
  const auto most = static_cast<int>(
      std::max<size_t>(1, t.block_bytes / static_cast<size_t>(std::max(t.fields.data_length, 1))));
  int count = 1;
  while (count < most) {
    const std::optional<std::string_view> next =
        files::held_record(f, kIndexFile, t.index_position + count);
    if (!next || database::is_end_marker(*next)) break;
    if (four_digits(record_number_text(*next)) != t.data_record_number + count) {
      if (purging(t) && count == 1) {
        files::read_whole_file(f, kDataFile, t.block_bytes);
        return;
      }
      break;
    }
    if (!purging(t) && (key_below_lower_bound(t, *next) || key_above_upper_bound(t, *next))) break;
    count += 1;
  }
  files::read_records_ahead(f, kDataFile, t.data_record_number, count);
}

// How many entries ahead of the walk the record an entry names is asked into the processor's
// caches: far enough for it to be there when the walk reaches it.
constexpr int kPrefetchDistance = 8;

// Asks for the data record that the index entry kPrefetchDistance places on names, where the index
// read ahead holds that entry and the data file was read into memory with it: along an index in
// an order other than the data file's, the walk would otherwise wait for every record in turn.
void prefetch_later_record(const Torvalk& t) {
  const std::optional<std::string_view> later =
      files::held_record(t.rt.files, kIndexFile, t.index_position + kPrefetchDistance);
  if (!later) return;
  if (const std::optional<int> number = four_digits(record_number_text(*later))) {
    files::prefetch_record(t.rt.files, kDataFile, *number);
  }
}

// Fetches the next record the index names: the first call loads the header and opens the source.
// Sets end_reached at the index end marker. Neither the entries nor the records are copied: the
// record stays where the data file was read into until the next fetch.
void fetch_next_record(Torvalk& t) {
  files::OpenFiles& f = t.rt.files;
  if (t.index_position == 0) {
    load_source_header(t);
    place_fields(t);
    open_source(t);
  }
  for (;;) {
    t.index_position += 1;
    const std::string_view entry = program::run_step(t.rt, step::kReadIndexEntry, [&] {
      return files::peek_record(f, kIndexFile, t.index_position);
    });
    if (database::is_end_marker(entry)) {
      t.end_reached = true;
      return;
    }
    t.data_record_number = program::run_step(t.rt, step::kTakeDataRecordNumber,
                                             [&] { return data_record_number_of(entry); });
    if (key_below_lower_bound(t, entry)) continue;
    prefetch_later_record(t);
    // A record the data file does not wholly hold is no record of the source: the copy fails.
    t.current_record = program::run_step(t.rt, step::kReadDataRecord, [&] {
      read_run_of_records(t);
      return files::peek_stored_record(f, kDataFile, t.data_record_number);
    });
    return;
  }
}

// Once, after the first fetch: the new data file, locked and emptied, the selection, then the
// progress line. The records are written in blocks that end with their last record: nothing is
// confirmed before the finish, which writes the last block with the end markers and makes the
// file durable before it says so, and however the copy stops, the file holds whole records of it
// and nothing else. False, with nothing written, when the new data file was not there before and
// another program holds it now.
bool prepare_output(Torvalk& t) {
  {
    // The old index and the new data file are looked up with one listing of drive A.
    const files::ListingsKept one_listing(t.rt.files);
    program::run_step(t.rt, step::kCreateNewData, [&] {
      // An index of the new name would name records of the data file about to be written over: it
      // is gone for good before anything of the new database is written, so that however the copy
      // stops, no old index stands beside new records.
      if (files::remove_file(t.rt.files, new_file(t, program::DatabaseFile::kIndex))) {
        files::sync_drive(t.rt.files, 'A');
      }
    });
    // The new data file is opened (made where it is missing) and locked once; it is written through
    // a second handle of the lock file, emptied first.
    if (!t.rt.files.table[kTargetLockFile] && !lock_target(t, step::kCreateNewData, true)) {
      return false;
    }
  }
  program::run_step(t.rt, step::kCreateNewData, [&] {
    files::close_file(t.rt.files, kNewDataFile);  // a step run again opens afresh
    files::open_record_on(t.rt.files, kNewDataFile, kTargetLockFile, t.fields.data_length);
    if (files::file_length(t.rt.files, kNewDataFile) > 0) {
      files::cut_file(t.rt.files, kNewDataFile, 0);
    }
    files::gather_writes(t.rt.files, kNewDataFile, t.block_bytes, files::FileGrowth::kLastRecord);
  });
  if (purging(t)) {
    purge_selection(t);
  } else {
    split_dialogue(t);
  }
  console::clear_screen(t.rt.console);
  console::move_cursor(t.rt.console, 12, 35);
  console::print_line(t.rt.console, t.activity_word + " " + t.shared.database_name);
  return true;
}

// The new header: every byte of the source header before its end, unchanged.
void copy_header(Torvalk& t) {
  files::OpenFiles& f = t.rt.files;
  program::run_step(t.rt, step::kOpenHeaderForCopy, [&] {
    files::open_input(f, kHeaderFile, source_file(t, program::DatabaseFile::kHeader));
  });
  program::run_step(t.rt, step::kCreateNewHeader, [&] {
    files::open_output(f, kNewHeaderFile, new_file(t, program::DatabaseFile::kHeader));
  });
  const std::string bytes = program::run_step(t.rt, step::kReadHeaderCopy, [&] {
    std::string copy;
    while (!files::end_of_file(f, kHeaderFile)) copy += files::read_characters(f, kHeaderFile, 1);
    return copy;
  });
  program::run_step(t.rt, step::kWriteNewHeader,
                    [&] { files::write_items(f, kNewHeaderFile, {console::text_item(bytes)}); });
  program::run_step(t.rt, step::kSyncNewHeader, [&] { files::sync_file(f, kNewHeaderFile); });
  close_all_but_locks(t);
}

// The source's data file as long as when it was opened, or the copy fails: another program changed
// it, against the lock, while it was copied.
void check_source_length(Torvalk& t) {
  program::run_step(t.rt, step::kCheckSourceLength, [&] {
    if (files::file_length(t.rt.files, kDataFile) != t.source_length) {
      errors::raise_error(errors::kInputPastEnd);
    }
  });
}

// The records still gathered and two end markers, in one write; the new data file was emptied
// before the copy, so it ends after them and nothing of a replaced database stays behind (its
// index went before the copy began). All of it is on the disk before the message says so, the
// data file before the header is made.
[[noreturn]] void finish(Torvalk& t) {
  files::OpenFiles& f = t.rt.files;
  check_source_length(t);
  const std::string marker = database::data_end_marker(t.fields.data_length);
  program::run_step(t.rt, step::kWriteEndMarkers, [&] {
    files::stop_gathering_writes_with(f, kNewDataFile, t.records_written + 1, marker + marker);
  });
  program::run_step(t.rt, step::kSyncNewData, [&] { files::sync_file(f, kNewDataFile); });
  close_all_but_locks(t);
  copy_header(t);
  program::run_step(t.rt, step::kSyncDriveA, [&] { files::sync_drive(f, 'A'); });

  console::Console& c = t.rt.console;
  console::print_line(c);
  console::print_line(c, "FINISHED " + t.activity_word + " " + t.shared.database_name +
                             " MOVE THE DISK IN DRIVE A TO DRIVE B.");
  console::print_line(c);
  console::print_line(c, "PUT THE KALIDOR DISK BACK INTO DRIVE A.");
  console::print_line(c);
  console::print_line(c, "PRESS ANY KEY WHEN READY");
  console::read_keys(c, 1);
  hand_back(t, step::kBackAtEnd);
}

// In split mode: the split field's value above the upper bound ends the copy.
bool above_upper_bound(const Torvalk& t) {
  return !purging(t) &&
         files::text_order(field_value(t, t.selection.split_field), t.selection.upper_bound) > 0;
}

bool below_lower_bound(const Torvalk& t) {
  return files::text_order(field_value(t, t.selection.split_field), t.selection.lower_bound) < 0;
}

}  // namespace

std::string_view field_value(const Torvalk& t, int field) {
  if (field < 1 || field > static_cast<int>(t.field_offsets.size())) return {};
  const size_t offset = t.field_offsets[static_cast<size_t>(field - 1)];
  if (offset >= t.current_record.size()) return {};
  const auto width =
      static_cast<size_t>(std::max(t.fields.widths[static_cast<size_t>(field - 1)], 0));
  return std::string_view(t.current_record).substr(offset, width);
}

void record_copy_loop(Torvalk& t) {
  t.records_written = 0;
  t.selection_made = false;
  t.selection = Selection{};
  t.index_position = 0;
  t.end_reached = false;
  for (;;) {
    fetch_next_record(t);
    if (!t.selection_made) {
      t.selection_made = true;
      if (!prepare_output(t)) {
        close_all_but_locks(t);
        return;
      }
    }
    if (t.end_reached || above_upper_bound(t)) finish(t);
    if (deleted_record(t)) continue;
    if (below_lower_bound(t)) continue;
    t.records_written += 1;
    program::run_step(t.rt, step::kWriteRecord, [&] {
      files::write_record_from(t.rt.files, kNewDataFile, t.records_written, t.current_record);
    });
  }
}

}  // namespace split
