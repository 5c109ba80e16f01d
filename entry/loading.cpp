// Header loading and file opening: the four start-up steps and the end markers.

#include <string>

#include "console/console.h"
#include "database/formats.h"
#include "entry/procedures.h"
#include "entry/steps.h"
#include "files/error_trap.h"
#include "files/errors.h"
#include "files/numbers.h"
#include "files/open_files.h"

namespace entry {

namespace {

constexpr int kHeaderFile = 1;
constexpr int kIndexFile = 1;
constexpr int kDataFile = 2;

// The record form holds 1 to 42 fields in two columns of 21; a value area (and the column
// after it, where the field editor's cursor may rest) must stay on the row and, in the left
// column of a two-column form, clear of the right-hand labels.
bool header_fits_form(const Vesprano& v) {
  if (v.field_count < 1 || v.field_count > database::kMaxFields) return false;
  const float widest = v.field_count > 21 ? 26 : 66;
  for (float width : v.field_widths) {
    if (width < 1 || width != files::whole_part(width) || width > widest) return false;
  }
  return true;
}

[[noreturn]] void refuse_header(Vesprano& v) {
  console::clear_screen(v.rt.console);
  console::print_line(v.rt.console, "Can't use HDR file in drive B");
  console::print_line(v.rt.console);
  console::print_line(v.rt.console, std::string(9, ' ') + "Leaving VESPRANO");
  exit_path(v, "Can't use HDR file in drive B: the record form cannot hold its fields");
}

int field_count(const Vesprano& v) {
  return files::round_to_whole(v.field_count);
}

}  // namespace

std::string header_file_name(const Vesprano& v) {
  return v.shared.database_name + ".HDR";
}
std::string index_file_name(const Vesprano& v) {
  return v.shared.database_name + ".INX";
}
std::string data_file_name(const Vesprano& v) {
  return v.shared.database_name + ".DTA";
}

void load_header(Vesprano& v) {
  files::OpenFiles& f = v.rt.files;
  files::run_step(v.rt, step::kOpenHeader,
                  [&] { files::open_input(f, kHeaderFile, header_file_name(v)); });
  v.field_count = 0;
  v.field_names.clear();
  v.field_widths.clear();
  while (!files::run_step(v.rt, step::kHeaderAtEnd,
                          [&] { return files::end_of_file(f, kHeaderFile); })) {
    v.field_count += 1;
    if (v.field_count > database::kMaxFields) break;  // refused below
    v.field_names.push_back(files::run_step(v.rt, step::kReadFieldName,
                                            [&] { return files::read_line(f, kHeaderFile); }));
    v.field_widths.push_back(files::run_step(
        v.rt, step::kReadFieldWidth, [&] { return files::read_item_number(f, kHeaderFile); }));
  }
  files::close_file(f, kHeaderFile);
  if (!header_fits_form(v)) refuse_header(v);
}

void compute_lengths_and_open(Vesprano& v) {
  v.index_length = 2 * v.field_count + 4;
  v.data_length = 0;
  for (float width : v.field_widths) v.data_length += width;
  v.data_length += 1;
  files::OpenFiles& f = v.rt.files;
  files::close_all(f);
  files::run_step(v.rt, step::kOpenIndex, [&] {
    files::open_record(f, kIndexFile, index_file_name(v), files::round_to_whole(v.index_length));
  });
  files::run_step(v.rt, step::kOpenData, [&] {
    files::open_record(f, kDataFile, data_file_name(v), files::round_to_whole(v.data_length));
  });
}

void find_end_marker(Vesprano& v) {
  files::OpenFiles& f = v.rt.files;
  v.current_position = 0;
  for (;;) {
    v.current_position += 1;
    files::run_step(v.rt, step::kCheckDataLength, [&] {
      const double needed = double(v.current_position) * double(v.data_length);
      if (needed > double(files::file_length(f, kDataFile))) {
        console::raise_error(files::error::kInputPastEnd);
      }
    });
    const std::string first = files::run_step(v.rt, step::kReadIndexForMarker, [&] {
      files::read_record(f, kIndexFile, v.current_position);
      return files::read_characters(f, kIndexFile, 1);
    });
    if (first[0] == database::kEndMarkerChar) break;
  }
  files::run_step(v.rt, step::kRereadMarkerEntry,
                  [&] { files::read_record(f, kIndexFile, v.current_position); });
}

void load_previous_record(Vesprano& v) {
  files::OpenFiles& f = v.rt.files;
  const int n = field_count(v);
  v.previous_record.assign(n, std::string());
  v.entry_values.assign(n, std::string());
  if (v.current_position == 1) {
    // A database without records: nothing to copy from, so the previous record is blank.
    for (int i = 0; i < n; ++i) {
      v.previous_record[i] = files::blanks(files::round_to_whole(v.field_widths[i]));
    }
    v.end_position = v.current_position;
    return;
  }
  v.current_position -= 1;
  files::run_step(v.rt, step::kReadLastEntry, [&] {
    files::read_record(f, kIndexFile, v.current_position);
    files::read_characters(f, kIndexFile, files::round_to_whole(v.index_length) - 4);
    v.data_record_number = files::text_to_number(files::read_characters(f, kIndexFile, 4));
  });
  files::run_step(v.rt, step::kReadLastRecord, [&] {
    files::read_record(f, kDataFile, v.data_record_number);
    for (int i = 0; i < n; ++i) {
      v.previous_record[i] =
          files::read_characters(f, kDataFile, files::round_to_whole(v.field_widths[i]));
    }
  });
  files::run_step(v.rt, step::kRereadLastRecord,
                  [&] { files::read_record(f, kDataFile, v.data_record_number); });
  v.current_position += 1;
  files::run_step(v.rt, step::kRereadEndMarker,
                  [&] { files::read_record(f, kIndexFile, v.current_position); });
  v.end_position = v.current_position;
}

void write_end_markers(Vesprano& v) {
  files::OpenFiles& f = v.rt.files;
  const int x = files::round_to_whole(v.index_length);
  const int r = files::round_to_whole(v.data_length);
  // Filling a buffer and writing it are separate steps, so a retried write does not fill twice.
  files::run_step(v.rt, step::kFillIndexEndMarker, [&] {
    files::write_items(f, kIndexFile, {console::text_item(database::index_end_marker(x))});
  });
  files::run_step(v.rt, step::kWriteIndexEndMarker,
                  [&] { files::write_record(f, kIndexFile, v.current_position); });
  files::run_step(v.rt, step::kFillDataEndMarker, [&] {
    files::write_items(f, kDataFile, {console::text_item(database::data_end_marker(r))});
  });
  files::run_step(v.rt, step::kWriteDataEndMarker,
                  [&] { files::write_record(f, kDataFile, v.current_position); });
  files::run_step(v.rt, step::kSyncEndMarkers, [&] {
    files::sync_file(f, kIndexFile);
    files::sync_file(f, kDataFile);
  });
  v.end_position = v.current_position;
}

bool try_end_markers_at(Vesprano& v, float position) {
  files::OpenFiles& f = v.rt.files;
  const int x = files::round_to_whole(v.index_length);
  const int r = files::round_to_whole(v.data_length);
  auto reopen = [&] {
    if (!f.table[kIndexFile]) files::open_record(f, kIndexFile, index_file_name(v), x);
    if (!f.table[kDataFile]) files::open_record(f, kDataFile, data_file_name(v), r);
  };
  // Puts `bytes` at `position` of a record file (its buffer position is back at 0 after a read).
  auto put = [&](int file, const std::string& bytes) {
    files::read_record(f, file, position);
    files::write_items(f, file, {console::text_item(bytes)});
    files::write_record(f, file, position);
  };
  // A write that found no room closed its file again; later steps find both files open.
  auto reopen_if_possible = [&] {
    try {
      reopen();
    } catch (const console::Failure&) {
    }
  };
  std::string old_entry;
  try {
    reopen();
    files::read_record(f, kIndexFile, position);
    old_entry = files::read_characters(f, kIndexFile, x);
    put(kIndexFile, database::index_end_marker(x));
  } catch (const console::Failure&) {
    reopen_if_possible();
    return false;  // nothing was changed
  }
  try {
    put(kDataFile, database::data_end_marker(r));
    files::sync_file(f, kIndexFile);
    files::sync_file(f, kDataFile);
    return true;
  } catch (const console::Failure&) {
  }
  // The data file has no room for its marker: the index entry goes back to what it was, so the
  // database is as it was before.
  try {
    reopen();
    put(kIndexFile, old_entry);
    files::sync_file(f, kIndexFile);
  } catch (const console::Failure&) {
  }
  reopen_if_possible();
  return false;
}

}  // namespace entry
