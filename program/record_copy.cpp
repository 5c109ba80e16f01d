// SPDX-License-Identifier: MIT
// The record copy: the source header loaded, the index walked with its pre-filter, the selected
// records copied renumbered into the new data file, and its two end markers.

#include "program/record_copy.h"

#include <algorithm>
#include <optional>

#include "database/formats.h"
#include "errors/failure.h"
#include "files/numbers.h"
#include "files/open_files.h"
#include "program/database_lock.h"
#include "program/database_name.h"

namespace program {

namespace {

// The most of the index read ahead in one piece: the entries are looked at one by one and never
// again, so one window of this size read over and over serves the walk as well as a larger one,
// and costs a few pages of memory instead of ever larger fresh blocks.
constexpr size_t kIndexWindowBytes = 32 * 1024;

// Reads the source header's names and widths: every field it names, up to the most the programs
// hold, whatever its width; each width is the whole line after the name, rounded. A header of
// more fields fails.
void load_source_header(Runtime& rt, RecordCopy& c) {
  const HeaderLoad load = {
      .file = c.numbers.header,
      .steps = c.steps.header,
      .limits = {.max_fields = database::kMaxFields, .width_read = WidthRead::kWholeLine},
  };
  std::optional<database::FieldList> fields = load_header(rt, c.source, load);
  run_step(rt, c.steps.check_field_count, [&] {
    if (!fields) errors::raise_error(errors::kIllegalFunctionCall);
  });
  c.fields = std::move(*fields);
}

// A file of the source.
files::FileName source_file(const RecordCopy& c, DatabaseFile kind) {
  return database_name_of(c.source).file(kind);
}

// Opens the source data and index files by the lengths the header gives, to be read only, and
// notes the data file's length: the data file through the handle that holds the source, never by
// its name again; the index once, checked to be the file the name names while the source is held.
// The walk reads the index in order, so it is read ahead in blocks; the data file is read as the
// index names its records (read_run_of_records).
void open_source(Runtime& rt, RecordCopy& c) {
  files::OpenFiles& f = rt.files;
  run_step(rt, c.steps.open_data, [&] {
    files::open_record_on(f, c.numbers.data, c.numbers.held_data, c.fields.data_length);
    c.source_length = files::file_length(f, c.numbers.data);
    files::read_ahead(f, c.numbers.data, c.block_bytes);
  });
  run_step(rt, c.steps.open_index, [&] {
    open_held_file(f, c.numbers.index,
                   files::locate_file(f.drives, *f.fs, source_file(c, DatabaseFile::kIndex)),
                   c.fields.index_length, false);
    files::read_ahead(f, c.numbers.index, std::min(c.block_bytes, kIndexWindowBytes));
  });
}

// Where each field starts in a record: the widths one after the other, from its first character.
void place_fields(RecordCopy& c) {
  c.field_offsets.clear();
  size_t offset = 0;
  for (int width : c.fields.widths) {
    c.field_offsets.push_back(offset);
    offset += static_cast<size_t>(std::max(width, 0));
  }
}

// The split field's index key in an index entry: its two characters there.
std::string_view split_key_of(const RecordCopy& c, std::string_view entry) {
  const auto at = static_cast<size_t>(2 * c.selection.split_field - 2);
  return entry.substr(std::min(entry.size(), at), 2);
}

// The index pre-filter: the split field's index key below the lower bound's first two characters.
bool key_below_lower_bound(const RecordCopy& c, std::string_view entry) {
  if (c.selection.split_field == 0) return false;
  return files::text_order(split_key_of(c, entry),
                           std::string_view(c.selection.lower_bound).substr(0, 2)) < 0;
}

// Whether the split field's index key of `entry` is above the upper bound's first two
// characters: no record of it can be in the range.
bool key_above_upper_bound(const RecordCopy& c, std::string_view entry) {
  return files::text_order(split_key_of(c, entry),
                           std::string_view(c.selection.upper_bound).substr(0, 2)) > 0;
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

// Before the data record of the entry at the index position is read: unless it is at hand, a
// purge, which reads every record, takes the whole data file at once (mapped where it can be,
// which costs no copy of the file), and every record from there, in whatever order the index
// names them. A split reads the record together with the records of the entries after it, as
// far as what was read of the index shows them to be the next records of the data file and
// within the first two characters of the bounds, in one block: each is read once, and past the
// record that ends a split only those that share the upper bound's first two characters can have
// been read with it.
void read_run_of_records(Runtime& rt, const RecordCopy& c) {
  files::OpenFiles& f = rt.files;
  if (!c.selection_made || c.selection.split_field < 1 ||
      files::record_at_hand(f, c.numbers.data, c.data_record_number)) {
    return;
  }
  if (c.purge) {
    files::read_whole_file(f, c.numbers.data, c.block_bytes);
    return;
  }
  const auto most = static_cast<int>(
      std::max<size_t>(1, c.block_bytes / static_cast<size_t>(std::max(c.fields.data_length, 1))));
  int count = 1;
  while (count < most) {
    const std::optional<std::string_view> next =
        files::held_record(f, c.numbers.index, c.index_position + count);
    if (!next || database::is_end_marker(*next)) break;
    if (four_digits(record_number_text(*next)) != c.data_record_number + count) break;
    if (key_below_lower_bound(c, *next) || key_above_upper_bound(c, *next)) break;
    count += 1;
  }
  files::read_records_ahead(f, c.numbers.data, c.data_record_number, count);
}

// How many entries ahead of the walk the record an entry names is asked into the processor's
// caches: far enough for it to be there when the walk reaches it.
constexpr int kPrefetchDistance = 8;

// Asks for the data record that the index entry kPrefetchDistance places on names, where the index
// read ahead holds that entry and the data file was read into memory with it: along an index in
// an order other than the data file's, the walk would otherwise wait for every record in turn.
void prefetch_later_record(const Runtime& rt, const RecordCopy& c) {
  const std::optional<std::string_view> later =
      files::held_record(rt.files, c.numbers.index, c.index_position + kPrefetchDistance);
  if (!later) return;
  if (const std::optional<int> number = four_digits(record_number_text(*later))) {
    files::prefetch_record(rt.files, c.numbers.data, *number);
  }
}

// Fetches the next record the index names: the first call loads the header and opens the source.
// Sets end_reached at the index end marker. Neither the entries nor the records are copied: the
// record stays where the data file was read into until the next fetch.
void fetch_next_record(Runtime& rt, RecordCopy& c) {
  files::OpenFiles& f = rt.files;
  if (c.index_position == 0) {
    load_source_header(rt, c);
    place_fields(c);
    open_source(rt, c);
  }
  for (;;) {
    c.index_position += 1;
    const std::string_view entry = run_step(rt, c.steps.read_index_entry, [&] {
      return files::peek_record(f, c.numbers.index, c.index_position);
    });
    if (database::is_end_marker(entry)) {
      c.end_reached = true;
      return;
    }
    c.data_record_number =
        run_step(rt, c.steps.take_data_record_number, [&] { return data_record_number_of(entry); });
    if (key_below_lower_bound(c, entry)) continue;
    prefetch_later_record(rt, c);
    // A record the data file does not wholly hold is no record of the source: the copy fails.
    c.current_record = run_step(rt, c.steps.read_data_record, [&] {
      read_run_of_records(rt, c);
      return files::peek_stored_record(f, c.numbers.data, c.data_record_number);
    });
    return;
  }
}

// In a split: the split field's value above the upper bound ends the copy.
bool above_upper_bound(const RecordCopy& c) {
  return !c.purge &&
         files::text_order(field_value(c, c.selection.split_field), c.selection.upper_bound) > 0;
}

bool below_lower_bound(const RecordCopy& c) {
  return files::text_order(field_value(c, c.selection.split_field), c.selection.lower_bound) < 0;
}

// The current record as the next record of the new data file.
void write_current_record(Runtime& rt, RecordCopy& c) {
  c.records_written += 1;
  run_step(rt, c.steps.write_record, [&] {
    if (c.new_data_sink) {
      c.new_data_sink(c.current_record);
    } else {
      files::write_record_from(rt.files, c.numbers.new_data, c.records_written, c.current_record);
    }
  });
}

// The source's data file as long as when it was opened, or the copy fails: another program changed
// it, against the lock, while it was copied. Then the records still gathered and two end markers,
// in one write, and all of it made durable.
void finish_new_data(Runtime& rt, RecordCopy& c) {
  run_step(rt, c.steps.check_source_length, [&] {
    if (files::file_length(rt.files, c.numbers.data) != c.source_length) {
      errors::raise_error(errors::kInputPastEnd);
    }
  });
  const std::string marker = database::data_end_marker(c.fields.data_length);
  run_step(rt, c.steps.write_end_markers, [&] {
    if (c.new_data_sink) {
      c.new_data_sink(marker + marker);
    } else {
      files::stop_gathering_writes_with(rt.files, c.numbers.new_data, c.records_written + 1,
                                        marker + marker);
    }
  });
  if (!c.new_data_sink) {
    run_step(rt, c.steps.sync_new_data, [&] { files::sync_file(rt.files, c.numbers.new_data); });
  }
}

}  // namespace

bool begin_copy(Runtime& rt, RecordCopy& c, const std::function<bool()>& prepare) {
  c.records_written = 0;
  c.selection_made = false;
  c.selection = CopySelection{};
  c.index_position = 0;
  c.end_reached = false;
  fetch_next_record(rt, c);
  c.selection_made = true;
  return prepare();
}

void copy_rest(Runtime& rt, RecordCopy& c) {
  for (;;) {
    if (c.end_reached || above_upper_bound(c)) {
      finish_new_data(rt, c);
      return;
    }
    if (!deleted_record(c) && !below_lower_bound(c)) write_current_record(rt, c);
    fetch_next_record(rt, c);
  }
}

bool copy_records(Runtime& rt, RecordCopy& c, const std::function<bool()>& prepare) {
  if (!begin_copy(rt, c, prepare)) return false;
  copy_rest(rt, c);
  return true;
}

void purge_selection(RecordCopy& c) {
  c.selection.split_field = 1;
  // The empty text is below every value, so neither the pre-filter nor the lower bound skips.
  c.selection.lower_bound.clear();
  c.selection.upper_bound.clear();
}

void split_selection(RecordCopy& c, int field, std::string lower, std::string upper) {
  c.selection.split_field = field;
  const auto width =
      static_cast<size_t>(std::max(c.fields.widths[static_cast<size_t>(field - 1)], 0));
  // A bound shorter than the field is filled with blanks; a longer one stays as given.
  if (lower.size() < width) lower.resize(width, ' ');
  if (upper.size() < width) upper.resize(width, ' ');
  c.selection.lower_bound = std::move(lower);
  c.selection.upper_bound = std::move(upper);
}

std::string_view field_value(const RecordCopy& c, int field) {
  if (field < 1 || field > static_cast<int>(c.field_offsets.size())) return {};
  const size_t offset = c.field_offsets[static_cast<size_t>(field - 1)];
  if (offset >= c.current_record.size()) return {};
  const auto width =
      static_cast<size_t>(std::max(c.fields.widths[static_cast<size_t>(field - 1)], 0));
  return c.current_record.substr(offset, width);
}

bool deleted_record(const RecordCopy& c) {
  return database::is_deleted_record(field_value(c, 1));
}

std::string read_header_copy(Runtime& rt, const RecordCopy& c) {
  return run_step(rt, c.steps.read_header_copy, [&] {
    std::string copy;
    while (!files::end_of_file(rt.files, c.numbers.header)) {
      copy += files::read_characters(rt.files, c.numbers.header, 1);
    }
    return copy;
  });
}

}  // namespace program
