// SPDX-License-Identifier: MIT
// Header loading and file opening: the four start-up steps and the end markers.

#include "entry/loading.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "database/formats.h"
#include "entry/file_numbers.h"
#include "entry/startup_menu.h"
#include "entry/steps.h"
#include "errors/failure.h"
#include "files/disk_actions.h"
#include "files/drives.h"
#include "files/errors.h"
#include "files/lock_parts.h"
#include "files/numbers.h"
#include "files/open_files.h"
#include "program/database_lock.h"
#include "program/database_name.h"
#include "program/database_replace.h"
#include "program/error_trap.h"
#include "program/header_loader.h"
#include "program/record_saving.h"

namespace entry {

namespace {

constexpr int kHeaderFile = 1;  // read and closed again before the index file takes its number
constexpr int kIndexFile = file_number::kIndex;
constexpr int kDataFile = file_number::kData;
constexpr int kLockFile = file_number::kLock;
constexpr int kIndexCopy = file_number::kIndexCopy;

// Start-up walks the index from its first entry to the end marker, then rereads the entries and
// the data record behind it: both files are read ahead in blocks of up to this many bytes until
// start-up ends, before anything is written to them.
constexpr size_t kStartupReadAhead = 64 * 1024;

constexpr std::string_view kChooseAgain = "PRESS ANY KEY TO CHOOSE AGAIN ";

// The record form holds 1 to 42 fields in two columns of 21; a value area (and the column
// after it, where the field editor's cursor may rest) must stay on the row and, in the left
// column of a two-column form, clear of the right-hand labels. Empty when the form holds the
// fields, else why not.
std::string why_form_cannot_hold(const database::FieldList& fields) {
  if (fields.count < 1) return "IT HAS NO FIELD";
  const int widest = fields.count > 21 ? 26 : 66;
  for (int k = 1; k <= fields.count; ++k) {
    if (fields.widths[static_cast<size_t>(k - 1)] > widest) {
      return "FIELD " + std::to_string(k) + " IS WIDER THAN THE FORM HOLDS (" +
             std::to_string(widest) + ")";
    }
  }
  return "";
}

// Why the loader refused a header, in words.
std::string why_refused(const program::HeaderRefusal& refusal) {
  if (refusal.too_many_fields) {
    return "IT HAS MORE THAN " + std::to_string(database::kMaxFields) + " FIELDS";
  }
  return "THE WIDTH OF FIELD " + std::to_string(refusal.refused_width) +
         " IS NOT A WHOLE NUMBER OF 1 OR MORE";
}

// What VESPRANO takes of a header: whole widths of at least 1, at most 42 fields.
constexpr program::HeaderLoad kHeaderLoad = {
    .file = kHeaderFile,
    .steps = {.open = step::kOpenHeader,
              .at_end = step::kHeaderAtEnd,
              .name = step::kReadFieldName,
              .width = step::kReadFieldWidth},
    .limits = {.max_fields = database::kMaxFields, .whole_widths = true, .min_width = 1},
};

// Why VESPRANO cannot use `file`, line by line on a cleared screen, and a key pressed at
// `prompt`. Every file is closed first, so the database is let go. Ctrl-Break ends the program.
void tell_cannot_use(Vesprano& v, const std::string& file, const std::vector<std::string>& reason,
                     std::string_view prompt) {
  console::Console& c = v.rt.console;
  files::close_all(v.rt.files);
  console::clear_screen(c);
  console::print_line(c, "CAN'T USE " + file);
  console::print_line(c);
  for (const std::string& line : reason) console::print_line(c, line);
  console::print_line(c);
  console::print_text(c, prompt);
  if (console::read_keys(c, 1) == "\x03") console::stop_on_break(c);
}

[[noreturn]] void refuse_header(Vesprano& v) {
  console::clear_screen(v.rt.console);
  console::print_line(v.rt.console, "Can't use HDR file in drive B");
  console::print_line(v.rt.console);
  console::print_line(v.rt.console, std::string(9, ' ') + "Leaving VESPRANO");
  exit_path(v, "Can't use HDR file in drive B: the record form cannot hold its fields");
}

// Locks the database through the lock file, if its data file is there (or `always`): the lock
// file's open never makes a data file of its own, but with `always`. The data file is opened there
// once; file 2 is a second handle of it. A name that is none is left to the opening, which reports
// it. When another program holds it, *holder says which, where its note tells.
files::LockOutcome try_lock(Vesprano& v, bool always, std::string* holder) {
  files::OpenFiles& f = v.rt.files;
  return program::run_step(v.rt, step::kLockDatabase, [&] {
    files::close_file(f, kLockFile);  // a step run again opens afresh
    program::DatabaseName name;
    if (program::step_failed([&] { name = program::database_name_of(v.shared.database_name); })) {
      return files::LockOutcome::kLocked;  // nothing to hold
    }
    if (!v.places) v.places = program::locate_database(f, name);
    const files::FilePlace data = v.places->data;
    if (!always && !data.exists) return files::LockOutcome::kLocked;  // nothing to hold yet
    const files::LockOutcome outcome =
        program::open_database(f, kLockFile, data, program::DatabaseUse::kWrite,
                               files::LockWait::kTry, "VESPRANO", always);
    if (outcome == files::LockOutcome::kLocked) {
      // Every save is made in a moment that readers wait out: they never see half of it.
      files::write_in_moments(f, kLockFile);
    } else if (const std::optional<program::Holder> held =
                   program::database_holder(f, kLockFile, data)) {
      *holder = program::holder_words(*held);
    }
    return outcome;
  });
}

// Locks the database, showing the in-use screen for as long as another program holds it.
void lock_until_held(Vesprano& v, bool always) {
  console::Console& c = v.rt.console;
  std::string holder;
  while (try_lock(v, always, &holder) == files::LockOutcome::kInUse) {
    files::close_file(v.rt.files, kLockFile);
    console::clear_screen(c);
    console::print_line(c, "Database in use by another program");
    console::print_line(c, holder.empty() ? "" : "Held by " + holder);
    console::print_line(c, "Press any key to try again ");
    if (console::read_keys(c, 1) == "\x1b") {
      exit_path(v,
                "Database in use by another program" + (holder.empty() ? "" : " (" + holder + ")"));
    }
    console::clear_screen(c);
    holder.clear();
    v.places.reset();  // the disk may have changed meanwhile: looked up afresh
  }
}

// Makes file `number` of the database ready for the saves: no reading ahead, every read reaches
// the file; writes gathered two records at most, so that a save writes a record and the end
// marker behind it in one piece (write_record_now writes what is gathered). The file's length is
// asked once here and kept from then on: under the lock only this program changes it.
void ready_for_saves(Vesprano& v, int number) {
  files::OpenFiles& f = v.rt.files;
  const int length = number == kIndexFile ? v.fields.index_length : v.fields.data_length;
  files::read_ahead(f, number, 0);
  files::gather_writes(f, number, 2 * static_cast<size_t>(length));
}

// Ends start-up's reading ahead: ready_for_saves for both files.
void stop_reading_ahead(Vesprano& v) {
  ready_for_saves(v, kIndexFile);
  ready_for_saves(v, kDataFile);
}

}  // namespace

void lock_database(Vesprano& v) {
  lock_until_held(v, false);
  program::DatabaseName name;
  if (program::step_failed([&] { name = program::database_name_of(v.shared.database_name); })) {
    return;  // a name that is none: the opening reports it
  }
  const program::ReplaceLeft left = program::run_step(
      v.rt, step::kFinishReplace, [&] { return program::finish_replace(v.rt.files, name); });
  if (left == program::ReplaceLeft::kNone) return;
  v.places.reset();           // the files changed: looked up afresh
  lock_until_held(v, false);  // the lock goes to the files the name holds now
  console::Console& c = v.rt.console;
  console::clear_screen(c);
  console::print_line(c, program::replace_left_note(name.text(), left));
  console::print_line(c);
  console::print_text(c, "Press any key to go on ");
  if (console::read_keys(c, 1) == "\x03") console::stop_on_break(c);
  console::clear_screen(c);
}

files::FileName index_file(const Vesprano& v) {
  return program::database_name_of(v.shared.database_name).file(program::DatabaseFile::kIndex);
}
files::FileName data_file(const Vesprano& v) {
  return program::database_name_of(v.shared.database_name).file(program::DatabaseFile::kData);
}

bool load_header(Vesprano& v) {
  program::HeaderRefusal refusal;
  std::optional<database::FieldList> fields =
      v.places ? program::load_header(v.rt, v.places->header, kHeaderLoad, &refusal)
               : program::load_header(v.rt, v.shared.database_name, kHeaderLoad, &refusal);
  const std::string reason = fields ? why_form_cannot_hold(*fields) : why_refused(refusal);
  if (reason.empty()) {
    v.fields = std::move(*fields);
    return true;
  }
  if (v.shared.operation_mode != 0) refuse_header(v);  // handed over: no list to go back to
  tell_cannot_use(v, v.shared.database_name + std::string(database::kHeaderExtension), {reason},
                  kChooseAgain);
  return false;
}

bool own_files_only(Vesprano& v) {
  program::DatabaseName name;
  v.places.reset();
  // The files are looked up once here, for the lock and the opening that follow; a name that is
  // none, or a drive that cannot be looked at, is left to them, which report it.
  if (program::step_failed([&] {
        name = program::database_name_of(v.shared.database_name);
        v.places = program::locate_database(v.rt.files, name);
      })) {
    v.places.reset();
    return true;
  }
  for (const program::DatabaseFile kind :
       {program::DatabaseFile::kIndex, program::DatabaseFile::kData}) {
    const files::FileName file = name.file(kind);
    const files::FilePlace& place =
        kind == program::DatabaseFile::kIndex ? v.places->index : v.places->data;
    bool linked = false;
    if (v.rt.files.fs->linked(place.folder, place.name, &linked) != 0 || !linked) continue;
    const std::string shown = name.file(file.extension);
    const std::vector<std::string> reason = {"IT IS A LINK TO ANOTHER FILE (OR HAS A SECOND NAME):",
                                             "VESPRANO DOES NOT WRITE THROUGH LINKS"};
    if (v.shared.operation_mode == 0) {
      tell_cannot_use(v, shown, reason, kChooseAgain);
      return false;
    }
    // Handed over: there is no list to go back to.
    tell_cannot_use(v, shown, reason, "PRESS ANY KEY TO END VESPRANO ");
    exit_path(v, "Can't use " + shown +
                     ": it is a link to another file (or has a second name); VESPRANO does not "
                     "write through links");
  }
  return true;
}

void compute_lengths_and_open(Vesprano& v) {
  files::OpenFiles& f = v.rt.files;
  // Every file but the lock file: the lock stays. The index is opened by its name once, and a
  // second handle of it kept for reopening it after a full disk closed it.
  for (int number = 1; number <= files::kMaxFileNumber; ++number) {
    if (number != kLockFile) files::close_file(f, number);
  }
  program::run_step(v.rt, step::kOpenIndex, [&] {
    program::open_held_file(
        f, kIndexFile,
        v.places ? v.places->index : files::locate_file(f.drives, *f.fs, index_file(v)),
        v.fields.index_length, true);
    files::read_ahead(f, kIndexFile, kStartupReadAhead);
  });
  program::run_step(v.rt, step::kOpenIndex, [&] {
    files::open_record_on(f, kIndexCopy, kIndexFile, v.fields.index_length);
  });
  // A data file missing until now is made and locked here, as the lock file.
  if (!f.table[kLockFile]) lock_until_held(v, true);
  program::run_step(v.rt, step::kOpenData, [&] {
    files::open_record_on(f, kDataFile, kLockFile, v.fields.data_length);
    files::read_ahead(f, kDataFile, kStartupReadAhead);
  });
}

void find_end_marker(Vesprano& v) {
  files::OpenFiles& f = v.rt.files;
  // The data file's length is asked once: nothing writes the data file while it is walked (the
  // database is locked). It bounds the walk: an end marker at position p needs p data records.
  v.current_position = 1;
  const uint64_t data_bytes = program::run_step(v.rt, step::kCheckDataLength,
                                                [&] { return files::file_length(f, kDataFile); });
  const auto record_length = static_cast<uint64_t>(v.fields.data_length);
  const auto last_position =
      static_cast<int>(std::min<uint64_t>(data_bytes / record_length, INT32_MAX));
  const int marker = program::run_step(v.rt, step::kReadIndexForMarker, [&] {
    return files::find_record_starting_with(f, kIndexFile, 1, last_position,
                                            database::kEndMarkerChar);
  });
  if (marker == 0) {  // no marker among the entries the data file has records for
    v.current_position = last_position + 1;
    program::run_step(v.rt, step::kCheckDataLength,
                      [&] { errors::raise_error(errors::kInputPastEnd); });
  }
  v.current_position = marker;
  program::run_step(v.rt, step::kRereadMarkerEntry,
                    [&] { files::read_record(f, kIndexFile, v.current_position); });
}

void load_previous_record(Vesprano& v) {
  files::OpenFiles& f = v.rt.files;
  const int n = v.fields.count;
  v.previous_record.assign(n, std::string());
  v.entry_values.assign(n, std::string());
  if (v.current_position == 1) {
    // A database without records: nothing to copy from, so the previous record is blank.
    program::run_step(v.rt, step::kBlankPreviousRecord, [&] {
      for (int i = 0; i < n; ++i) v.previous_record[i] = files::blanks(v.fields.widths[i]);
      stop_reading_ahead(v);
    });
    v.end_position = v.current_position;
    return;
  }
  v.current_position -= 1;
  program::run_step(v.rt, step::kReadLastEntry, [&] {
    files::read_record(f, kIndexFile, v.current_position);
    files::read_characters(f, kIndexFile, v.fields.index_length - 4);
    v.data_record_number = files::text_to_number(files::read_characters(f, kIndexFile, 4));
  });
  program::run_step(v.rt, step::kReadLastRecord, [&] {
    files::read_record(f, kDataFile, v.data_record_number);
    for (int i = 0; i < n; ++i) {
      v.previous_record[i] = files::read_characters(f, kDataFile, v.fields.widths[i]);
    }
  });
  program::run_step(v.rt, step::kRereadLastRecord,
                    [&] { files::read_record(f, kDataFile, v.data_record_number); });
  v.current_position += 1;
  program::run_step(v.rt, step::kRereadEndMarker, [&] {
    files::read_record(f, kIndexFile, v.current_position);
    stop_reading_ahead(v);
  });
  v.end_position = v.current_position;
}

void write_end_markers(Vesprano& v) {
  files::OpenFiles& f = v.rt.files;
  const int x = v.fields.index_length;
  const int r = v.fields.data_length;
  // Filling a buffer and writing it are separate steps, so a retried write does not fill twice.
  program::run_step(v.rt, step::kFillIndexEndMarker, [&] {
    files::write_items(f, kIndexFile, {console::text_item(database::index_end_marker(x))});
  });
  program::run_step(v.rt, step::kWriteIndexEndMarker,
                    [&] { write_record_now(v, kIndexFile, v.current_position); });
  program::run_step(v.rt, step::kFillDataEndMarker, [&] {
    files::write_items(f, kDataFile, {console::text_item(database::data_end_marker(r))});
  });
  program::run_step(v.rt, step::kWriteDataEndMarker,
                    [&] { write_record_now(v, kDataFile, v.current_position); });
  program::run_step(v.rt, step::kSyncEndMarkers, [&] {
    files::sync_file(f, kIndexFile);
    files::sync_file(f, kDataFile);
  });
  v.end_position = v.current_position;
}

void write_record_now(Vesprano& v, int number, float position) {
  program::write_record_now(v.rt.files, number, position);
}

void reopen_closed_files(Vesprano& v) {
  files::OpenFiles& f = v.rt.files;
  // Through the handles kept of both files, never by their names again.
  if (!f.table[kIndexFile]) {
    files::open_record_on(f, kIndexFile, kIndexCopy, v.fields.index_length);
    ready_for_saves(v, kIndexFile);
  }
  if (!f.table[kDataFile]) {
    files::open_record_on(f, kDataFile, kLockFile, v.fields.data_length);
    ready_for_saves(v, kDataFile);
  }
}

bool try_end_markers_at(Vesprano& v, float position) {
  files::OpenFiles& f = v.rt.files;
  const int x = v.fields.index_length;
  const int r = v.fields.data_length;
  auto reopen = [&] { reopen_closed_files(v); };
  // Puts `bytes` at `position` of a record file (its buffer position is back at 0 after a read).
  auto put = [&](int file, const std::string& bytes) {
    files::read_record(f, file, position);
    files::write_items(f, file, {console::text_item(bytes)});
    write_record_now(v, file, position);
  };
  // A write that found no room closed its file again; later steps find both files open. Nothing
  // more can be done when that fails too.
  auto reopen_if_possible = [&] { program::step_failed(reopen); };
  std::string old_entry;
  if (program::step_failed([&] {
        reopen();
        files::read_record(f, kIndexFile, position);
        old_entry = files::read_characters(f, kIndexFile, x);
        put(kIndexFile, database::index_end_marker(x));
      })) {
    reopen_if_possible();
    return false;  // nothing was changed
  }
  if (!program::step_failed([&] {
        put(kDataFile, database::data_end_marker(r));
        files::sync_file(f, kIndexFile);
        files::sync_file(f, kDataFile);
      })) {
    return true;
  }
  // The data file has no room for its marker: the index entry goes back to what it was, so the
  // database is as it was before.
  program::step_failed([&] {
    reopen();
    put(kIndexFile, old_entry);
    files::sync_file(f, kIndexFile);
  });
  reopen_if_possible();
  return false;
}

}  // namespace entry
